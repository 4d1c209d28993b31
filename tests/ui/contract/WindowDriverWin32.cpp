// The window scenarios' driver over the Windows API, under Wine's null
// graphics driver: messages sent and posted to the real windows as the
// system sends and posts them, a drag driven through the window's registered
// drop target, and the windows' state read through their handles.

#include "WindowDriver.h"

#include "Application.h"
#include "Label.h"
#include "TestDropData.h"
#include "TestWin32.h"
#include "Win32Native.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace Driver {

namespace {

HWND handleOf(TControl* control)
{
    return Win32Native(control);
}

RECT rowRect(TListView* list, int row)
{
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(handleOf(list), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

LPARAM at(int x, int y)
{
    return MAKELPARAM(x, y);
}

// The middle of a row, scrolled into view first as a user would.
LPARAM rowMiddle(TListView* list, int row)
{
    SendMessageW(handleOf(list), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    const RECT r = rowRect(list, row);
    return at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A click as the list view sees it: it watches the button's release itself,
// so the release is queued before the press is sent.
void click(HWND window, UINT press, LPARAM where)
{
    PostMessageW(window, WM_LBUTTONUP, 0, where);
    SendMessageW(window, press, MK_LBUTTON, where);
    Application->ProcessMessages();
}

TDropActions actionsOf(DWORD effect)
{
    return ((effect & DROPEFFECT_COPY) ? daCopy : daNone) | ((effect & DROPEFFECT_MOVE) ? daMove : daNone)
           | ((effect & DROPEFFECT_LINK) ? daLink : daNone);
}

DWORD effectOf(TDropActions actions)
{
    return ((actions & daCopy) ? DROPEFFECT_COPY : 0) | ((actions & daMove) ? DROPEFFECT_MOVE : 0)
           | ((actions & daLink) ? DROPEFFECT_LINK : 0);
}

// A rectangle of a window in the client coordinates of its top-level window.
Rect inRoot(HWND window, RECT r)
{
    MapWindowPoints(HWND_DESKTOP, GetAncestor(window, GA_ROOT), reinterpret_cast<POINT*>(&r), 2);
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

void Pump()
{
    Application->ProcessMessages();
}

void WaitForInput(int milliseconds)
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds), QS_ALLINPUT);
}

void UserClose(TForm* form)
{
    SendMessageW(handleOf(form), WM_CLOSE, 0, 0);
}

bool NativeVisible(TForm* form)
{
    return IsWindowVisible(handleOf(form)) != FALSE;
}

void Activate(TForm* form)
{
    SetActiveWindow(handleOf(form));
    Pump();
}

void MinimizeAndRestore(TForm* form)
{
    ShowWindow(handleOf(form), SW_MINIMIZE);
    Pump();
    ShowWindow(handleOf(form), SW_RESTORE);
    Activate(form);
}

bool NativeMinimized(TForm* form)
{
    return IsIconic(handleOf(form)) != FALSE;
}

bool NativeBlocksInput(TForm* form)
{
    return IsWindowEnabled(handleOf(form)) == FALSE;
}

std::shared_ptr<void> ShowToolkitModal(TForm* over)
{
    // What a modal window of the system's does: the owner takes no input
    // while it is shown.
    const HWND owner = handleOf(over);
    const HWND modal = CreateWindowExW(0, L"STATIC", L"modal", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 100, 60,
                                       owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    EnableWindow(owner, FALSE);
    return std::shared_ptr<void>(modal, [owner](void* window) {
        EnableWindow(owner, TRUE);
        DestroyWindow(static_cast<HWND>(window));
    });
}

std::string NativeHint(TControl* control)
{
    return Win32TooltipText(control);
}

bool NativeHandCursor(TControl* control)
{
    // The cursor the window sets when the system asks, over an arrow.
    const HWND window = handleOf(control);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor() == reinterpret_cast<HCURSOR>(Screen->Cursor(crHandPoint));
}

Pixels Grab(TControl* control)
{
    RECT box{};
    GetClientRect(handleOf(control), &box);
    Pixels pixels{box.right, box.bottom, {}};
    for (const COLORREF c : TestPrintClient(handleOf(control), box.right, box.bottom))
        pixels.colours.emplace_back(TColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    return pixels;
}

// What the system's accessibility names a window of an unknown class by.
std::string AccessibleName(TControl* control)
{
    wchar_t text[512] = {};
    const int length = GetWindowTextW(handleOf(control), text, 512);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

int TextWidth(TControl* control, const std::string& line)
{
    const HWND window = handleOf(control);
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, Win32Font(control));
    const std::wstring text = TestUtf16(line);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return extent.cx;
}

int FontHeight(TControl* control)
{
    LOGFONTW font{};
    GetObjectW(Win32Font(control), sizeof font, &font);
    return std::abs(font.lfHeight);
}

void DoubleClick(TControl* control)
{
    SendMessageW(handleOf(control), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    Application->ProcessMessages();
}

void MouseOver(TControl* control)
{
    RECT r{};
    GetClientRect(handleOf(control), &r);
    SendMessageW(handleOf(control), WM_MOUSEMOVE, 0, at(r.right / 2, r.bottom / 2));
    Application->ProcessMessages();
}

// The window under the mouse learns that it left through the leave note it
// asked the system for.
void MouseAway(TControl* control)
{
    SendMessageW(handleOf(control), WM_MOUSELEAVE, 0, 0);
    Application->ProcessMessages();
}

bool HasFocus(TControl* control)
{
    return GetFocus() == handleOf(control);
}

void PressKey(TControl* focused, TKey key, TShiftState shift)
{
    // The modifiers as the thread's keyboard state holds them; the key
    // posted to the focused window and taken from the queue by the loop.
    BYTE state[256] = {};
    GetKeyboardState(state);
    const auto hold = [&](bool down) {
        state[VK_CONTROL] = state[VK_LCONTROL] = down && (shift & ssCtrl) ? 0x80 : 0;
        state[VK_SHIFT] = state[VK_LSHIFT] = down && (shift & ssShift) ? 0x80 : 0;
        state[VK_MENU] = state[VK_LMENU] = down && (shift & ssAlt) ? 0x80 : 0;
        SetKeyboardState(state);
    };
    hold(true);
    PostMessageW(handleOf(focused), WM_KEYDOWN, key, 1);
    PostMessageW(handleOf(focused), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Application->ProcessMessages();
    hold(false);
}

void Settle()
{
    Application->ProcessMessages();
}

void ClickRow(TListView* list, int row)
{
    click(handleOf(list), WM_LBUTTONDOWN, rowMiddle(list, row));
}

void DoubleClickRow(TListView* list, int row)
{
    ClickRow(list, row);
    click(handleOf(list), WM_LBUTTONDBLCLK, rowMiddle(list, row));
}

void HoverRow(TListView* list, int row)
{
    SendMessageW(handleOf(list), WM_MOUSEMOVE, 0, rowMiddle(list, row));
}

void ClickBelowRows(TListView* list)
{
    const RECT last = rowRect(list, list->Count() - 1);
    click(handleOf(list), WM_LBUTTONDOWN, at(50, last.bottom + 10));
}

void PressAt(TControl* control, int x, int y, TMouseButton button)
{
    const UINT press = button == TMouseButton::mbRight    ? WM_RBUTTONDOWN
                       : button == TMouseButton::mbMiddle ? WM_MBUTTONDOWN
                                                          : WM_LBUTTONDOWN;
    const WPARAM held = button == TMouseButton::mbRight    ? MK_RBUTTON
                        : button == TMouseButton::mbMiddle ? MK_MBUTTON
                                                           : MK_LBUTTON;
    SendMessageW(handleOf(control), press, held, at(x, y));
    Application->ProcessMessages();
}

// While the button is held, the window that took the press has the mouse
// (its capture); the place is then in that window's coordinates.
void ReleaseAt(TControl* control, int x, int y, TMouseButton button)
{
    const HWND window = handleOf(control);
    const HWND holder = GetCapture() ? GetCapture() : window;
    POINT place{x, y};
    MapWindowPoints(window, holder, &place, 1);
    const UINT release = button == TMouseButton::mbRight    ? WM_RBUTTONUP
                         : button == TMouseButton::mbMiddle ? WM_MBUTTONUP
                                                            : WM_LBUTTONUP;
    SendMessageW(holder, release, 0, at(place.x, place.y));
    Application->ProcessMessages();
}

DropAnswers DragAndDrop(TForm* form, const DragData& data, TDropActions offered)
{
    DropAnswers answers;
    IDropTarget* target = Win32DropTarget(form);
    // No target registered: the shell shows "no drop" and asks nothing.
    if (!target)
        return answers;
    TestDataObject* object = nullptr;
    if (!data.files.empty())
        object = TestDataObject::Files(data.files);
    else
        object = TestDataObject::Text(data.webAddresses.empty() ? data.text : data.webAddresses.front());
    const TestDropEffects effects = TestDragAndDrop(target, object, effectOf(offered));
    object->Release();
    answers.enter = actionsOf(effects.enter);
    answers.over = actionsOf(effects.over);
    answers.drop = actionsOf(effects.drop);
    return answers;
}

bool NativeAcceptsDrops(TForm* form)
{
    // Registered: registering again is refused as already done; not
    // registered: revoking is refused as nothing to revoke.
    if (IDropTarget* target = Win32DropTarget(form))
        return RegisterDragDrop(handleOf(form), target) == DRAGDROP_E_ALREADYREGISTERED;
    return RevokeDragDrop(handleOf(form)) != DRAGDROP_E_NOTREGISTERED;
}

std::string LocalPath(const std::string& relative)
{
    std::string path = "C:\\" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

Rect Geometry(TControl* control)
{
    RECT r{};
    GetWindowRect(handleOf(control), &r);
    return inRoot(handleOf(control), r);
}

Rect ClientArea(TForm* form)
{
    RECT r{};
    GetClientRect(handleOf(form), &r);
    return Rect{0, 0, r.right, r.bottom};
}

Rect Frame(TForm* form)
{
    RECT r{};
    GetWindowRect(handleOf(form), &r);
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int RowPictureSide(TListView* list)
{
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(handleOf(list), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images, &width, &height);
    return width == height ? width : -1;
}

double LayoutScale(TForm* form)
{
    return form->PixelsPerInch() / 96.0;
}

double ScreenScale(TForm* form)
{
    return GetDpiForWindow(handleOf(form)) / 96.0;
}

bool MoveToScreenOfDpi(TForm* form, int dpi)
{
    // The system suggests the frame scaled by the change of density.
    RECT frame{};
    GetWindowRect(handleOf(form), &frame);
    const int from = form->PixelsPerInch();
    RECT suggested{frame.left, frame.top, frame.left + MulDiv(frame.right - frame.left, dpi, from),
                   frame.top + MulDiv(frame.bottom - frame.top, dpi, from)};
    SendMessageW(handleOf(form), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Application->ProcessMessages();
    return true;
}

Rect HeaderRow(TListView* list)
{
    const HWND header = reinterpret_cast<HWND>(SendMessageW(handleOf(list), LVM_GETHEADER, 0, 0));
    RECT r{};
    GetWindowRect(header, &r);
    return inRoot(handleOf(list), r);
}

int InnerRight(TListView* list)
{
    RECT inner{};
    GetClientRect(handleOf(list), &inner);
    MapWindowPoints(handleOf(list), GetAncestor(handleOf(list), GA_ROOT), reinterpret_cast<POINT*>(&inner), 2);
    return inner.right;
}

}  // namespace Driver
