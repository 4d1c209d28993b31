// Keeps a control at the right end of a list view's header row, re-placed
// whenever the list moves, changes size or takes a font (the header's
// height follows it).

#include "HeaderPin.h"
#include "hooks/HeaderPinHooks.h"

#include "ListView.h"
#include "Win32Backend.h"

#include <commctrl.h>

namespace {

void place(HWND control, HWND list)
{
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const HWND parent = GetParent(control);
    if (!header || !parent || !(GetWindowLongPtrW(header, GWL_STYLE) & WS_VISIBLE))
        return;
    RECT headerRect{};
    GetWindowRect(header, &headerRect);
    const int side = headerRect.bottom - headerRect.top;
    if (side <= 0)
        return;
    RECT inner{};
    GetClientRect(list, &inner);
    POINT topRight{inner.right, 0};
    MapWindowPoints(list, parent, &topRight, 1);
    POINT headerTop{headerRect.left, headerRect.top};
    ScreenToClient(parent, &headerTop);
    // The margin is the control's, scaled with it.
    const TControl* pinned = ControlOf(control);
    const int margin = pinned ? pinned->ScaleToScreen(HeaderPinMargin) : HeaderPinMargin;
    SetWindowPos(control, HWND_TOP, topRight.x - margin - side, headerTop.y, side, side, SWP_NOACTIVATE);
}

LRESULT CALLBACK listWatch(HWND list, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR control)
{
    const LRESULT result = DefSubclassProc(list, msg, wParam, lParam);
    if ((msg == WM_WINDOWPOSCHANGED || msg == WM_SETFONT) && IsWindow(reinterpret_cast<HWND>(control)))
        place(reinterpret_cast<HWND>(control), list);
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(list, listWatch, id);
    return result;
}

}  // namespace

void HeaderPinHooks::Pin(TControl& control, TListView& list)
{
    const HWND window = TNative::hwnd(&control);
    const HWND listWindow = TNative::hwnd(&list);
    if (!window || !listWindow)
        return;
    SetWindowSubclass(listWindow, listWatch, reinterpret_cast<UINT_PTR>(window), reinterpret_cast<DWORD_PTR>(window));
    place(window, listWindow);
}
