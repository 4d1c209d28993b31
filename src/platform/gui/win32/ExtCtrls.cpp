// TPanel, TBevel and TImage as small window classes of the program's own. The
// panel paints its colour and edge, holds controls (and hands their
// notifications back to them) and reports presses, capturing the mouse while
// the left button is down; the bevel and the image take no mouse input
// (HTTRANSPARENT), so presses reach the panel below them.

#include "ExtCtrls.h"

#include "Application.h"
#include "Win32Backend.h"

#include <algorithm>

namespace {

constexpr wchar_t PanelClass[] = L"QuorvelPanel";
constexpr wchar_t BevelClass[] = L"QuorvelBevel";
constexpr wchar_t ImageClass[] = L"QuorvelImage";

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

RECT clientOf(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

}  // namespace

struct TPanel::Impl {
    TColor color;
    HBRUSH brush = nullptr;
    TPanelBevel bevelOuter = TPanelBevel::bvNone;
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
    const Impl& d = *panel->m_impl;
    const bool painted = paintMessage(window, msg, wParam, [&](HDC dc) {
        RECT r = clientOf(window);
        FillRect(dc, &r, d.brush);
        if (d.bevelOuter != TPanelBevel::bvNone)
            DrawEdge(dc, &r, d.bevelOuter == TPanelBevel::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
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
    if (panel->OnMouseDown) {
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        const TShiftState shift = Win32ShiftState(wParam);
        CallHandler([&] { panel->OnMouseDown(panel, button, shift, x, y); });
    }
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

void TPanel::SetColor(TColor color)
{
    m_impl->color = color;
    if (m_impl->brush)
        DeleteObject(m_impl->brush);
    m_impl->brush = CreateSolidBrush(ColorRef(color));
    SetBackground(TNative::hwnd(this), m_impl->brush);
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
}

TColor TPanel::Color() const
{
    return m_impl->color;
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    m_impl->bevelOuter = bevel;
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
}

TPanelBevel TPanel::BevelOuter() const
{
    return m_impl->bevelOuter;
}

struct TBevel::Impl {
    TBevelShape shape = TBevelShape::bsBox;
    TBevelStyle style = TBevelStyle::bsLowered;
    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};

LRESULT CALLBACK TBevel::Impl::proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* bevel = dynamic_cast<TBevel*>(ControlOf(window));
    if (!bevel)
        return DefWindowProcW(window, msg, wParam, lParam);
    if (msg == WM_NCHITTEST)
        return HTTRANSPARENT;
    if (msg == WM_ERASEBKGND)
        return 1;
    const Impl& d = *bevel->m_impl;
    const bool painted = paintMessage(window, msg, wParam, [&](HDC dc) {
        RECT r = clientOf(window);
        FillRect(dc, &r, TNative::background(bevel));
        const bool raised = d.style == TBevelStyle::bsRaised;
        // An etched line or frame: a groove when lowered, a ridge when raised.
        const UINT edge = raised ? EDGE_BUMP : EDGE_ETCHED;
        switch (d.shape) {
        case TBevelShape::bsBox:
            DrawEdge(dc, &r, raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
            break;
        case TBevelShape::bsFrame:
            DrawEdge(dc, &r, edge, BF_RECT);
            break;
        case TBevelShape::bsTopLine:
            DrawEdge(dc, &r, edge, BF_TOP);
            break;
        case TBevelShape::bsBottomLine:
            DrawEdge(dc, &r, edge, BF_BOTTOM);
            break;
        case TBevelShape::bsLeftLine:
            DrawEdge(dc, &r, edge, BF_LEFT);
            break;
        case TBevelShape::bsRightLine:
            DrawEdge(dc, &r, edge, BF_RIGHT);
            break;
        }
    });
    return painted ? 0 : DefWindowProcW(window, msg, wParam, lParam);
}

TBevel::TBevel(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    TNative::attach(this, createChild(BevelClass, Impl::proc, parent, 0));
}

TBevel::~TBevel()
{
    DestroyHandle();
}

void TBevel::SetShape(TBevelShape shape)
{
    m_impl->shape = shape;
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
}

TBevelShape TBevel::Shape() const
{
    return m_impl->shape;
}

void TBevel::SetStyle(TBevelStyle style)
{
    m_impl->style = style;
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
}

TBevelStyle TBevel::Style() const
{
    return m_impl->style;
}

struct TImage::Impl {
    std::string resource;
    HICON icon = nullptr;
    int iconSide = 0;
    // The picture at the side the control has room for, made when first drawn
    // at that side.
    HICON at(int side)
    {
        if (icon && iconSide == side)
            return icon;
        if (icon)
            DestroyIcon(icon);
        icon = resource.empty() || side <= 0 ? nullptr : Win32ResourceIcon(resource, side);
        iconSide = side;
        return icon;
    }
    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};

LRESULT CALLBACK TImage::Impl::proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* image = dynamic_cast<TImage*>(ControlOf(window));
    if (!image)
        return DefWindowProcW(window, msg, wParam, lParam);
    if (msg == WM_NCHITTEST)
        return HTTRANSPARENT;
    if (msg == WM_ERASEBKGND)
        return 1;
    Impl& d = *image->m_impl;
    const bool painted = paintMessage(window, msg, wParam, [&](HDC dc) {
        RECT r = clientOf(window);
        FillRect(dc, &r, TNative::background(image));
        const int side = std::min(r.right, r.bottom);
        if (const HICON icon = d.at(side))
            DrawIconEx(dc, (r.right - side) / 2, (r.bottom - side) / 2, icon, side, side, 0, nullptr, DI_NORMAL);
    });
    return painted ? 0 : DefWindowProcW(window, msg, wParam, lParam);
}

TImage::TImage(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    TNative::attach(this, createChild(ImageClass, Impl::proc, parent, 0));
}

TImage::~TImage()
{
    DestroyHandle();
    if (m_impl->icon)
        DestroyIcon(m_impl->icon);
}

bool TImage::LoadPicture(const std::string& resource)
{
    m_impl->resource = resource;
    if (m_impl->icon)
        DestroyIcon(m_impl->icon);
    m_impl->icon = nullptr;
    m_impl->iconSide = 0;
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
    // Found when the resources hold an icon of that name at any size.
    const HICON probe = Win32ResourceIcon(resource, 32);
    if (probe)
        DestroyIcon(probe);
    return probe != nullptr;
}
