// The program's entry: the application object, the main window, the loop.

#include "Application.h"
#include "main.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->MainFormOnTaskbar = true;
    Application->Title = "Talvane Team";
    TMainForm* MainForm = nullptr;
    Application->CreateForm(MainForm);
    // A file named on the command line is hashed once the loop runs, that
    // is, with the window on show.
    MainForm->OpenCommandLine(Application->Arguments());
    return Application->Run();
}
