// TPanel as a small window class of the program's own: the panel paints it
// over a canvas, it holds controls (and hands their notifications back to
// them) and reports presses, capturing the mouse while the left button is
// down. Its brush of the panel's colour is the background its transparent
// children show.

#include "ExtCtrls.h"
#include "hooks/PanelHooks.h"

#include "Win32Backend.h"
#include "Win32Canvas.h"

namespace {

constexpr wchar_t PanelClass[] = L"QuorvelPanel";

HWND createChild(const wchar_t* windowClass, WNDPROC proc, TWinControl* parent, DWORD style)
{
    Win32WindowClass(windowClass, proc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    return CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 185, 41, TNative::hwnd(parent),
                           nullptr, Win32Instance(), nullptr);
}

// Paints through WM_PAINT, or into the given device context for
// WM_PRINTCLIENT.
template <class Paint>
bool paintMessage(HWND window, UINT msg, WPARAM wParam, Paint paint)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        paint(dc);
        EndPaint(window, &ps);
        return true;
    }
    if (msg == WM_PRINTCLIENT) {
        paint(reinterpret_cast<HDC>(wParam));
        return true;
    }
    return false;
}

}  // namespace

struct TPanel::Impl {
    HBRUSH brush = nullptr;
    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};

LRESULT CALLBACK TPanel::Impl::proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* panel = dynamic_cast<TPanel*>(ControlOf(window));
    if (!panel)
        return DefWindowProcW(window, msg, wParam, lParam);
    LRESULT result = 0;
    if (ReflectToChild(msg, wParam, lParam, result))
        return result;
    if (TNative::commonMessage(panel, window, msg, wParam, lParam, result))
        return result;
    const bool painted = paintMessage(window, msg, wParam, [&](HDC dc) {
        Win32Canvas canvas(dc, TNative::font(panel));
        panel->Paint(canvas);
    });
    if (painted)
        return 0;
    TMouseButton button = TMouseButton::mbLeft;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Held until the button goes up, as a press on a control is.
        SetCapture(window);
        button = TMouseButton::mbLeft;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        button = TMouseButton::mbRight;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        button = TMouseButton::mbMiddle;
        break;
    case WM_LBUTTONUP:
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    default:
        return DefWindowProcW(window, msg, wParam, lParam);
    }
    panel->DoMouseDown(button, Win32ShiftState(wParam), static_cast<short>(LOWORD(lParam)),
                       static_cast<short>(HIWORD(lParam)));
    return 0;
}

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    const HWND window = createChild(PanelClass, Impl::proc, parent, WS_CLIPCHILDREN);
    TNative::attach(this, window);
    SetColor(ColorOf(GetSysColor(COLOR_BTNFACE)));
}

TPanel::~TPanel()
{
    DestroyComponents();
    DestroyHandle();
    if (m_impl->brush)
        DeleteObject(m_impl->brush);
}

void PanelHooks::ApplyColor(TPanel& panel)
{
    SetBackground(TNative::hwnd(&panel), TNative::impl(&panel).brush, panel.Color());
}

void PanelHooks::ApplyBevel(TPanel& panel)
{
    InvalidateRect(TNative::hwnd(&panel), nullptr, TRUE);
}
