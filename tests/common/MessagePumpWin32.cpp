#include "MessagePump.h"
#include "TestWin32.h"

struct MainThreadSetup::State {};

// The backend records the main thread and makes its hidden window before main
// runs; what is left is the test program's own manners: a crash ends it with
// its exit code rather than a dialog box, and its output is UTF-8.
MainThreadSetup::MainThreadSetup(int&, char**) : m_state(std::make_unique<State>())
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetConsoleOutputCP(CP_UTF8);
}
MainThreadSetup::~MainThreadSetup() = default;

void ProcessPostedMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void WaitForPostedMessage(std::chrono::milliseconds timeout)
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeout.count()), QS_ALLINPUT);
}
