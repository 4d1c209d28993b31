// TCanvas over a device context with GDI; TPicture over the icon resources
// the program's pictures are compiled into.

#include "Win32Canvas.h"
#include "hooks/PictureHooks.h"

#include "Win32Backend.h"

#include <algorithm>

namespace {

RECT rectOf(const TRect& r)
{
    return RECT{r.Left, r.Top, r.Right, r.Bottom};
}

UINT horizontal(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return DT_RIGHT;
    case TAlignment::taCenter:
        return DT_CENTER;
    case TAlignment::taLeftJustify:
        break;
    }
    return DT_LEFT;
}

}  // namespace

HICON TPicture::Impl::at(int wanted)
{
    if (icon && side == wanted)
        return icon;
    if (icon)
        DestroyIcon(icon);
    icon = resource.empty() || wanted <= 0 ? nullptr : Win32ResourceIcon(resource, wanted);
    side = wanted;
    return icon;
}

void TPicture::Impl::clear()
{
    if (icon)
        DestroyIcon(icon);
    icon = nullptr;
    side = 0;
    resource.clear();
}

TPicture::TPicture() : m_impl(std::make_unique<Impl>()) {}

TPicture::~TPicture()
{
    m_impl->clear();
}

// The icons are made square from the pictures.
std::optional<TSize> PictureHooks::Load(TPicture& picture, const std::string& resource)
{
    auto& d = TNative::impl(&picture);
    d.clear();
    // Found when the resources hold an icon of that name at any size.
    const HICON probe = Win32ResourceIcon(resource, 32);
    if (!probe)
        return std::nullopt;
    DestroyIcon(probe);
    d.resource = resource;
    return TSize{32, 32};
}

Win32Canvas::Win32Canvas(HDC dc, HFONT font) : m_dc(dc), m_oldFont(SelectObject(dc, font))
{
    SetBkMode(dc, TRANSPARENT);
}

Win32Canvas::~Win32Canvas()
{
    SelectObject(m_dc, m_oldFont);
}

void Win32Canvas::FillRect(const TRect& rect, TColor color)
{
    const RECT r = rectOf(rect);
    const HBRUSH brush = CreateSolidBrush(ColorRef(color));
    ::FillRect(m_dc, &r, brush);
    DeleteObject(brush);
}

void Win32Canvas::Line(TPoint from, TPoint to, TColor color)
{
    if (from.X == to.X || from.Y == to.Y) {
        // Across or down: the rectangle one pixel wide that holds both ends.
        FillRect({std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X) + 1,
                  std::max(from.Y, to.Y) + 1},
                 color);
        return;
    }
    const HPEN pen = CreatePen(PS_SOLID, 1, ColorRef(color));
    const HGDIOBJ old = SelectObject(m_dc, pen);
    MoveToEx(m_dc, from.X, from.Y, nullptr);
    LineTo(m_dc, to.X, to.Y);  // leaves out the last pixel
    SetPixel(m_dc, to.X, to.Y, ColorRef(color));
    SelectObject(m_dc, old);
    DeleteObject(pen);
}

TColor Win32Canvas::EdgeLight()
{
    return ColorOf(GetSysColor(COLOR_BTNHIGHLIGHT));
}

TColor Win32Canvas::EdgeShadow()
{
    return ColorOf(GetSysColor(COLOR_BTNSHADOW));
}

TSize Win32Canvas::TextExtent(const std::string& text)
{
    const std::wstring wide = Utf16(text);
    RECT r{0, 0, 0, 0};
    DrawTextW(m_dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    return {r.right - r.left, r.bottom - r.top};
}

void Win32Canvas::TextRect(const TRect& rect, const std::string& text, TAlignment alignment, TTextLayout layout,
                           TColor color)
{
    const std::wstring wide = Utf16(text);
    const UINT flags = horizontal(alignment) | DT_NOPREFIX;
    RECT box = rectOf(rect);
    if (layout != TTextLayout::tlTop) {
        // DrawText centres vertically only single lines; measure and move.
        RECT measured = box;
        DrawTextW(m_dc, wide.c_str(), static_cast<int>(wide.size()), &measured, flags | DT_CALCRECT);
        const int room = rect.Height() - (measured.bottom - measured.top);
        box.top += layout == TTextLayout::tlCenter ? room / 2 : room;
    }
    SetTextColor(m_dc, ColorRef(color));
    DrawTextW(m_dc, wide.c_str(), static_cast<int>(wide.size()), &box, flags);
}

// Icons are square: the picture goes at the largest square the rectangle
// holds, centred.
void Win32Canvas::Draw(const TRect& rect, const TPicture& picture)
{
    const int side = std::min(rect.Width(), rect.Height());
    if (const HICON icon = TNative::impl(&picture).at(side))
        DrawIconEx(m_dc, rect.Left + (rect.Width() - side) / 2, rect.Top + (rect.Height() - side) / 2, icon, side,
                   side, 0, nullptr, DI_NORMAL);
}

// A push button's frame in the button colour; a flat one shows only a thin
// edge, raised under the mouse and sunken while held down.
void Win32Canvas::ButtonFace(const TRect& rect, TButtonState state, bool flat)
{
    RECT r = rectOf(rect);
    const bool down = state == TButtonState::bsDown;
    if (!flat) {
        ::FillRect(m_dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawFrameControl(m_dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    } else if (state != TButtonState::bsUp) {
        DrawEdge(m_dc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
}
