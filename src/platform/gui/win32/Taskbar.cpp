// The taskbar button's progress, through the shell's ITaskbarList3. Where
// the shell offers none, nothing shows and the form keeps its state.

#include "Form.h"
#include "Win32Backend.h"
#include "hooks/FormHooks.h"

#include <shobjidl.h>

namespace {

// Made once, on the main thread, where the windows are; kept for the
// program's life, as the shell's taskbar is.
ITaskbarList3* taskbarList()
{
    static ITaskbarList3* const list = []() -> ITaskbarList3* {
        // The main thread's apartment; one made before stays as it is.
        const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        (void)apartment;
        ITaskbarList3* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                    reinterpret_cast<void**>(&made)))
            || !made)
            return nullptr;
        if (FAILED(made->HrInit())) {
            made->Release();
            return nullptr;
        }
        return made;
    }();
    return list;
}

}  // namespace

void FormHooks::ApplyTaskbarProgress(TForm& form)
{
    ITaskbarList3* const list = taskbarList();
    if (!list)
        return;
    const HWND window = TNative::hwnd(&form);
    switch (form.TaskbarProgressState()) {
    case TTaskbarProgress::tbpNone:
        list->SetProgressState(window, TBPF_NOPROGRESS);
        break;
    case TTaskbarProgress::tbpNormal:
        list->SetProgressState(window, TBPF_NORMAL);
        list->SetProgressValue(window, static_cast<ULONGLONG>(form.TaskbarProgressPercent()), 100);
        break;
    case TTaskbarProgress::tbpError:
        list->SetProgressState(window, TBPF_ERROR);
        list->SetProgressValue(window, 100, 100);
        break;
    }
}
