// Posted messages as the system's own: each handle is a message-only window
// of the allocating thread, and PostMessageW queues to it.

#include "Messages.h"

#include "WinApi.h"

#include <memory>
#include <system_error>

namespace {

using MethodSlot = std::shared_ptr<TWndMethod>;

LRESULT CALLBACK receiverProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= WM_USER) {
        if (auto* slot = reinterpret_cast<MethodSlot*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            // The method may release the handle, and with it the slot.
            const MethodSlot method = *slot;
            TMessage message{msg, wParam, lParam};
            (*method)(message);
            return 0;
        }
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

ATOM receiverClass()
{
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = receiverProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuorvelMessageReceiver";
        return RegisterClassExW(&windowClass);
    }();
    return atom;
}

}  // namespace

HWND AllocateHWnd(TWndMethod method)
{
    const HWND window = CreateWindowExW(0, MAKEINTATOM(receiverClass()), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "Cannot create a window for messages");
    auto* slot = new MethodSlot(std::make_shared<TWndMethod>(std::move(method)));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(slot));
    return window;
}

void DeallocateHWnd(HWND handle)
{
    if (!handle)
        return;
    // What is still queued for the window is discarded with it.
    auto* slot = reinterpret_cast<MethodSlot*>(SetWindowLongPtrW(handle, GWLP_USERDATA, 0));
    DestroyWindow(handle);
    delete slot;
}

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // PostMessageW would take no window to mean the calling thread's own queue.
    if (!handle)
        return false;
    return PostMessageW(handle, msg, wParam, lParam) != 0;
}
