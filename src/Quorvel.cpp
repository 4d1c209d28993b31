// The program's entry: the application object, the main window, the loop.

#include "Application.h"
#include "main.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));

    // The windows speak Russian; Qt's own dialogs (the file dialog, the error
    // box) should too, where Qt's translations are installed.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    Application->Initialize();
    Application->MainFormOnTaskbar = true;
    Application->Title = QStringLiteral("Talvane Team");
    TMainForm* MainForm = nullptr;
    Application->CreateForm(MainForm);
    return Application->Run();
}
