// The one window class of every control that paints itself: WM_PAINT hands
// a canvas over BeginPaint's device context to the control, after filling
// in the parent's background; the mouse goes to the control as its mouse
// use asks, with TrackMouseEvent for its coming and going.

#include "GraphicControl.h"
#include "hooks/GraphicControlHooks.h"
#include "hooks/ScreenHooks.h"

#include "Win32Backend.h"
#include "Win32Canvas.h"

namespace {

constexpr wchar_t GraphicClass[] = L"QuorvelGraphic";

// The window whose own release of the mouse is under way: its press ended
// with the button going up, not with the mouse taken away.
HWND releasing = nullptr;

void paint(TGraphicControl* control, HWND window, HDC dc)
{
    RECT box{};
    GetClientRect(window, &box);
    // Transparent: the parent's background shows through.
    FillRect(dc, &box, TNative::background(control));
    Win32Canvas canvas(dc, TNative::font(control));
    control->Paint(canvas);
}

// A press goes on to the parent at the same place, as if the control were
// not there (a panel that starts a move, for instance).
void passPress(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HWND parent = GetParent(window);
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    MapWindowPoints(window, parent, &at, 1);
    SendMessageW(parent, msg, wParam, MAKELPARAM(at.x, at.y));
}

LRESULT CALLBACK graphicProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* control = dynamic_cast<TGraphicControl*>(ControlOf(window));
    if (!control)
        return DefWindowProcW(window, msg, wParam, lParam);
    const TMouseUse use = control->MouseUse();
    if (msg == WM_NCHITTEST && use == TMouseUse::muNone)
        return HTTRANSPARENT;
    LRESULT result = 0;
    if (TNative::commonMessage(control, window, msg, wParam, lParam, result))
        return result;
    auto& c = TNative::control(control);
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        paint(control, window, BeginPaint(window, &ps));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(control, window, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_SETFONT:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (!c.tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            c.tracking = true;
            control->MouseEnter();
        }
        if (use == TMouseUse::muPresses)
            control->MouseMove(x, y);
        return 0;
    case WM_MOUSELEAVE:
        if (c.tracking) {
            c.tracking = false;
            control->MouseLeave();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (use == TMouseUse::muPassPresses) {
            control->DblClick();
            return 0;
        }
        [[fallthrough]];  // a second press, for a control that takes presses
    case WM_LBUTTONDOWN:
        if (use == TMouseUse::muPresses) {
            // Held until the button goes up, wherever the mouse goes.
            SetCapture(window);
            control->MouseDown(TMouseButton::mbLeft, x, y);
        } else {
            passPress(window, WM_LBUTTONDOWN, wParam, lParam);
        }
        return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        passPress(window, msg, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (use == TMouseUse::muPresses && GetCapture() == window) {
            // Let go before the control answers, which may open a window.
            releasing = window;
            ReleaseCapture();
            releasing = nullptr;
            control->MouseUp(TMouseButton::mbLeft, x, y);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Taken away mid-press: the press ends outside, doing nothing.
        if (use == TMouseUse::muPresses && releasing != window)
            control->MouseUp(TMouseButton::mbLeft, -1, -1);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

TGraphicControl::TGraphicControl(TWinControl* parent, TMouseUse mouseUse, int width, int height)
    : TControl(parent, parent), m_mouseUse(mouseUse)
{
    Win32WindowClass(GraphicClass, graphicProc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    const HWND window = CreateWindowExW(0, GraphicClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                        TNative::hwnd(parent), nullptr, Win32Instance(), nullptr);
    TNative::attach(this, window);
}

TGraphicControl::~TGraphicControl()
{
    DestroyHandle();
}

void GraphicControlHooks::Invalidate(TGraphicControl& control)
{
    InvalidateRect(TNative::hwnd(&control), nullptr, FALSE);
}

// The window holds the text too, for its preferred size.
// The window's text is the name the system's accessibility gives a window
// of an unknown class.
void GraphicControlHooks::TextChanged(TGraphicControl& control)
{
    SetWindowTextW(TNative::hwnd(&control), Utf16(control.AccessibleText()).c_str());
}

TColor ScreenHooks::WindowTextColor()
{
    return ColorOf(GetSysColor(COLOR_WINDOWTEXT));
}
