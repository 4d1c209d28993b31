// The application object over the system's message queue: GetMessage loop,
// ProcessMessages with PeekMessage, and the error box.

#include "Application.h"
#include "hooks/ApplicationHooks.h"

#include "Form.h"
#include "Win32Backend.h"
#include "Win32Native.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

struct TApplication::Impl {
    // Dropping files on a window goes through OLE, which wants the thread
    // to be a single-threaded apartment with OLE started.
    bool ole = false;
};

TApplication::TApplication(int&, char**) : TComponent(nullptr), m_impl(std::make_unique<Impl>())
{
    m_impl->ole = SUCCEEDED(OleInitialize(nullptr));
    m_arguments = Win32CommandLineArguments(GetCommandLineW());
    // The list view, the tooltips and the rest of the common controls.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go first: their destructors may still need the application.
    DestroyComponents();
    Application = nullptr;
    if (m_impl->ole)
        OleUninitialize();
}

void ApplicationHooks::Initialize(TApplication&) {}

int ApplicationHooks::RunLoop(TApplication& application, TForm* mainForm)
{
    const HWND window = mainForm->Handle();
    if (application.MainFormOnTaskbar)
        SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    mainForm->Show();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (Win32PreTranslate(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void ApplicationHooks::Terminate(TApplication&)
{
    PostQuitMessage(0);
}

void ApplicationHooks::ProcessMessages(TApplication&)
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the loop that runs the program to end on.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (Win32PreTranslate(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ApplicationHooks::ShowErrorBox(TApplication&, const std::string& caption, const std::string& text)
{
    MessageBoxW(GetActiveWindow(), Utf16(text).c_str(), Utf16(caption).c_str(), MB_OK | MB_ICONERROR);
}

std::string ApplicationHooks::ProgramName(const TApplication&)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path);
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos)
        name.erase(dot);
    return Utf8(name);
}
