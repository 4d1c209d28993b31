// Opening a target with the shell's "open" verb, owned by the application's
// main window, in the way the target's handler shows by default.

#include "Shell.h"
#include "hooks/ShellHooks.h"

#include "Application.h"
#include "Form.h"
#include "Win32Backend.h"
#include "Win32Native.h"

#include <shellapi.h>

namespace {
TShellExecuteHook shellHook;
}  // namespace

void SetShellExecuteHook(TShellExecuteHook hook)
{
    shellHook = std::move(hook);
}

bool ShellHooks::Open(const std::string& target)
{
    const std::wstring wide = Utf16(target);
    if (shellHook)
        return shellHook(L"open", wide, SW_SHOWDEFAULT);
    TForm* mainForm = Application ? Application->MainForm() : nullptr;
    const HINSTANCE result = ShellExecuteW(mainForm ? mainForm->Handle() : nullptr, L"open", wide.c_str(), nullptr,
                                           nullptr, SW_SHOWDEFAULT);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
