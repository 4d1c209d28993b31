// The application object without a window system: its loop serves the null
// queue until Terminate, and an error box, with no screen to show it on,
// goes to the standard error.

#include "Application.h"
#include "hooks/ApplicationHooks.h"

#include "Form.h"
#include "NullBackend.h"
#include "null/NullQueue.h"

#include <chrono>
#include <iostream>

struct TApplication::Impl {
    std::string name = "Quorvel";
    bool terminated = false;
};

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), m_impl(std::make_unique<Impl>())
{
    if (argc > 0 && argv[0]) {
        const std::string path = argv[0];
        m_impl->name = path.substr(path.find_last_of('/') + 1);
    }
    for (int i = 1; i < argc; ++i)
        m_arguments.emplace_back(argv[i]);
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go first: their destructors may still need the application.
    DestroyComponents();
    Application = nullptr;
}

void ApplicationHooks::Initialize(TApplication&) {}

int ApplicationHooks::RunLoop(TApplication& application, TForm* mainForm)
{
    TNative::impl(&application).terminated = false;
    mainForm->Show();
    while (!TNative::impl(&application).terminated) {
        NullQueue::RunPending();
        if (!TNative::impl(&application).terminated)
            NullQueue::WaitForTask(std::chrono::milliseconds(100));
    }
    return 0;
}

void ApplicationHooks::Terminate(TApplication& application)
{
    TNative::impl(&application).terminated = true;
}

void ApplicationHooks::ProcessMessages(TApplication&)
{
    NullQueue::RunPending();
}

void ApplicationHooks::ShowErrorBox(TApplication&, const std::string& caption, const std::string& text)
{
    std::cerr << caption << ": " << text << '\n';
}

std::string ApplicationHooks::ProgramName(const TApplication& application)
{
    return TNative::impl(&application).name;
}
