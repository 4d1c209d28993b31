// TControl over a native child window: place, visibility, hint through a
// tooltip control, cursor through WM_SETCURSOR, fonts; the cursor table's
// system cursors; the helpers every control window shares.

#include "Application.h"
#include "Form.h"
#include "Win32Backend.h"
#include "Win32Native.h"
#include "hooks/ControlHooks.h"
#include "hooks/ScreenHooks.h"

#include <commctrl.h>

#include <utility>

namespace {

// Window properties: the child's reflected-message handler, and the brush and
// colour of a window that paints its own background.
constexpr wchar_t ReflectProperty[] = L"QuorvelReflect";
constexpr wchar_t BrushProperty[] = L"QuorvelBrush";

// GA_ROOT follows parents but not owners, so a control on an owned form gives that form, and a
// top-level window gives itself.
HWND topWindowOf(HWND window)
{
    return GetAncestor(window, GA_ROOT);
}

}  // namespace

// One tooltip per control that shows a hint: TTF_SUBCLASS lets the tooltip
// watch the control's mouse messages itself.
void TNative::updateTooltip(TControl* control)
{
    auto& d = *control->m_impl;
    const std::string hint = control->ShownHint();
    const bool show = !hint.empty() && d.hwnd;
    std::wstring text = show ? Utf16(hint) : std::wstring();
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by the common controls 5 and 6 alike
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // The tooltip knows a tool by the pair hwnd and uId. Removal here and the lookup in
    // Win32TooltipText must fill in the same parent and window, or they miss the tool added here.
    tool.hwnd = d.hwnd ? GetParent(d.hwnd) : nullptr;
    tool.uId = reinterpret_cast<UINT_PTR>(d.hwnd);
    tool.lpszText = text.data();
    if (!show) {
        // Only the tool goes. The tooltip window stays for the next hint and is destroyed in
        // DestroyHandle.
        if (d.tooltip)
            SendMessageW(d.tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    if (!d.tooltip) {
        // TTS_NOPREFIX keeps an ampersand in a hint as a character. The top window as owner keeps
        // the tooltip above the form.
        d.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    topWindowOf(d.hwnd), nullptr, Win32Instance(), nullptr);
        // Hints as long as the list's wrap instead of running off the screen.
        SendMessageW(d.tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    // A tool added again is a second tool of the same window, which a later
    // removal would leave behind with its old text: the window's tool goes
    // first.
    SendMessageW(d.tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!SendMessageW(d.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
        return;
    SendMessageW(d.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

TControl::TControl(TComponent* owner, TWinControl* parent)
    : TComponent(owner), m_impl(std::make_unique<Impl>()), m_parent(parent)
{
}

TControl::~TControl()
{
    // TPanel and TForm have already called this in their own destructors, while their derived
    // parts still existed, so it has to bear a second call.
    DestroyHandle();
}

void TNative::attach(TControl* control, HWND window)
{
    control->m_impl->hwnd = window;
    // ControlOf casts the property straight back to TControl*, so exactly that pointer type must
    // be stored. Until this line runs, the window's procedure finds no control and leaves its
    // messages, those of creation among them, to DefWindowProcW.
    SetPropW(window, ControlProperty, control);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font(control)), FALSE);
}

// Null for a null window, for one that was never attached, and for one whose properties
// DestroyHandle has removed.
TControl* ControlOf(HWND window)
{
    return window ? static_cast<TControl*>(GetPropW(window, ControlProperty)) : nullptr;
}

// The nearest font of its own on the way up the parents: a control without one, on a panel that
// has one, gets the panel's. The caller borrows the handle and must not delete it, since it
// belongs to that control or to the system.
HFONT TNative::font(const TControl* control)
{
    for (; control; control = control->Parent())
        if (control->m_impl->ownFont)
            return control->m_impl->ownFont;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// True means that the message is dealt with and result is the window procedure's answer. On false
// result is left untouched and the caller goes on with its own handling.
bool TNative::commonMessage(TControl* control, HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                            LRESULT& result)
{
    switch (msg) {
    case WM_SETCURSOR:
        // The cursor from the screen's table, over the control's own area.
        if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT && control->Cursor() != crDefault) {
            ::SetCursor(reinterpret_cast<HCURSOR>(Screen->Cursor(control->Cursor())));
            result = TRUE;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void ControlHooks::DestroyHandle(TControl& control)
{
    auto& d = TNative::control(&control);
    // Emptied before anything is destroyed, so a second call finds no window, tooltip or font and
    // returns early.
    const HWND window = std::exchange(d.hwnd, nullptr);
    if (d.tooltip)
        DestroyWindow(std::exchange(d.tooltip, nullptr));
    if (d.ownFont)
        DeleteObject(std::exchange(d.ownFont, nullptr));
    if (!window)
        return;
    // The properties go before the window: the messages that DestroyWindow sends then find no
    // control and no handler. Only the brush's property is removed here; the form or panel deletes
    // the brush itself after this call.
    RemovePropW(window, ControlProperty);
    RemovePropW(window, BrushProperty);
    RemovePropW(window, ReflectProperty);
    // The window may already be gone, as destroying a parent window destroys its children too.
    if (IsWindow(window))
        DestroyWindow(window);
}

// Windows carry no names.
void ControlHooks::ApplyName(TControl&) {}

void ControlHooks::ApplyBounds(TControl& control, const TRect& bounds)
{
    SetWindowPos(TNative::hwnd(&control), nullptr, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window's rectangle in its parent's client coordinates (the screen's for
// a top-level window).
TRect ControlHooks::Bounds(const TControl& control)
{
    const HWND window = TNative::hwnd(&control);
    RECT r{};
    GetWindowRect(window, &r);
    // GetParent also gives the owner of a top-level window, so WS_CHILD is tested as well. The
    // rectangle is mapped as two points: screen 130,90 to 230,120 in a parent whose client area
    // starts at 100,50 becomes 30,40 to 130,70.
    if (const HWND parent = GetParent(window); parent && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return TRect{r.left, r.top, r.right, r.bottom};
}

// The text the window holds, in its font, plus the frame's share.
TSize ControlHooks::PreferredSize(const TControl& control)
{
    const HWND window = TNative::hwnd(&control);
    const int length = GetWindowTextLengthW(window);
    // One unit more for the terminating zero that GetWindowTextW writes; the resize below drops it
    // again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, TNative::font(&control));
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only sets the rectangle to the text's extent. Line breaks in
    // the text add to the height, and ampersands count as characters.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return TSize{r.right - r.left, r.bottom - r.top};
}

bool ControlHooks::Visible(const TControl& control)
{
    // False as well when the control itself is shown but one of its parents is hidden.
    return IsWindowVisible(TNative::hwnd(&control)) != FALSE;
}

void ControlHooks::ApplyVisible(TControl& control, bool visible)
{
    ShowWindow(TNative::hwnd(&control), visible ? SW_SHOW : SW_HIDE);
}

void ControlHooks::BringToFront(TControl& control)
{
    SetWindowPos(TNative::hwnd(&control), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ControlHooks::SetFocus(TControl& control)
{
    ::SetFocus(TNative::hwnd(&control));
}

void ControlHooks::ApplyHint(TControl& control)
{
    TNative::updateTooltip(&control);
}

// The common controls and the forms keep the names their own text gives
// them.
void ControlHooks::ApplyAccessibleName(TControl&) {}

// The cursor is asked for (WM_SETCURSOR) each time the mouse moves.
void ControlHooks::ApplyCursor(TControl&) {}

void ControlHooks::ApplyFont(TControl& control)
{
    auto& d = TNative::control(&control);
    if (control.HasOwnFont()) {
        const TFont own = control.ScreenFont();
        // A negative height asks for the character height, as the windows
        // give it.
        const HFONT font = CreateFontW(-own.Height, 0, 0, 0, own.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, Utf16(own.Name).c_str());
        if (d.ownFont)
            DeleteObject(d.ownFont);
        d.ownFont = font;
    }
    // Looked up through TNative::font, so a control that has never had a font of its own gets its
    // nearest parent's, or the stock font.
    if (d.hwnd)
        SendMessageW(d.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(TNative::font(&control)), TRUE);
}

TCursorHandle ScreenHooks::SystemCursor(TSystemCursor cursor)
{
    // Every value other than scHand gives the arrow. These are the system's shared cursors, which
    // must not be destroyed.
    return reinterpret_cast<TCursorHandle>(
        LoadCursorW(nullptr, cursor == TSystemCursor::scHand ? IDC_HAND : IDC_ARROW));
}

HINSTANCE Win32Instance()
{
    return GetModuleHandleW(nullptr);
}

// Called before each window is created, but only the first call for a name registers it; later
// calls return early and their procedure, style and cursor have no effect. The class has no
// background brush, so its windows must answer WM_ERASEBKGND or paint their whole area themselves.
void Win32WindowClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor)
{
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(Win32Instance(), name, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = Win32Instance();
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

// The modifier keys come from the keyboard state, where a negative value means held down, and the
// buttons from a mouse message's wParam. Key messages carry no buttons, so their callers pass 0.
// Shift with the left button gives ssShift | ssLeft.
TShiftState Win32ShiftState(WPARAM mouseKeys)
{
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        shift |= ssShift;
    if (GetKeyState(VK_MENU) < 0)
        shift |= ssAlt;
    if (GetKeyState(VK_CONTROL) < 0)
        shift |= ssCtrl;
    if (mouseKeys & MK_LBUTTON)
        shift |= ssLeft;
    if (mouseKeys & MK_RBUTTON)
        shift |= ssRight;
    if (mouseKeys & MK_MBUTTON)
        shift |= ssMiddle;
    return shift;
}

HWND Win32Native(const TControl* control)
{
    return TNative::hwnd(control);
}

// A tooltip may exist without a hint, because updateTooltip keeps the window when the hint is
// emptied; Win32TooltipText tells the two apart.
HWND Win32Tooltip(const TControl* control)
{
    return control ? TNative::control(control).tooltip : nullptr;
}

HFONT Win32Font(const TControl* control)
{
    return TNative::font(control);
}

std::string Win32TooltipText(const TControl* control)
{
    const HWND tooltip = Win32Tooltip(control);
    const HWND window = Win32Native(control);
    if (!tooltip || !window)
        return {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = GetParent(window);
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    // Fails when the hint has been removed and the tooltip has no tool left for the window, which
    // gives an empty text.
    if (!SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
        return {};
    // Holds up to 1023 units and the terminating zero; a longer hint is cut.
    wchar_t text[1024] = {};
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return Utf8(text);
}


void SetReflectHandler(HWND child, TReflectHandler handler)
{
    SetPropW(child, ReflectProperty, reinterpret_cast<HANDLE>(handler));
}

// Notifications go to the parent window, so the form and the panel call this first to let the
// child that sent one handle it. False, for another message or a child without a handler, leaves
// the message to the parent.
bool ReflectToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    HWND child = nullptr;
    switch (msg) {
    case WM_COMMAND:
        // Null for a menu or accelerator command, which then finds no control below and stays with
        // the parent.
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        return false;
    }
    TControl* control = ControlOf(child);
    const auto handler = reinterpret_cast<TReflectHandler>(child ? GetPropW(child, ReflectProperty) : nullptr);
    // The handler may decline by returning false; result counts only when this returns true.
    return control && handler && handler(control, msg, wParam, lParam, result);
}

// Letters become upper case and every byte other than a letter or digit an underscore:
// "open-file2" loads PICTURE_OPEN_FILE2. Null when there is no such icon. The icon is not shared,
// so the caller destroys it, as FormHooks::ApplyIcon does.
HICON Win32ResourceIcon(const std::string& resource, int side)
{
    std::wstring name = L"PICTURE_";
    for (const char c : resource) {
        if ((c >= 'a' && c <= 'z'))
            name += static_cast<wchar_t>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += static_cast<wchar_t>(c);
        else
            name += L'_';
    }
    return static_cast<HICON>(LoadImageW(Win32Instance(), name.c_str(), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
}


// The brush variable belongs to the caller, which deletes the last brush once the window is gone;
// the window property only lends it to TNative::background. The brush must therefore live as long
// as the property names it.
void SetBackground(HWND window, HBRUSH& brush, TColor color)
{
    if (brush)
        DeleteObject(brush);
    brush = CreateSolidBrush(ColorRef(color));
    SetPropW(window, BrushProperty, brush);
    InvalidateRect(window, nullptr, TRUE);
}

// The brush of the nearest control, itself included, that has set one, so a child without a colour
// shows what lies behind it. The caller must not delete the result: it is either that control's or
// the system's.
HBRUSH TNative::background(const TControl* control)
{
    for (const TControl* c = control; c; c = c->Parent())
        if (const HANDLE brush = c->m_impl->hwnd ? GetPropW(c->m_impl->hwnd, BrushProperty) : nullptr)
            return static_cast<HBRUSH>(brush);
    return GetSysColorBrush(COLOR_BTNFACE);
}

