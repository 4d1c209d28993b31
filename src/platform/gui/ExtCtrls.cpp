// The panel's state, its look and its presses, and the bevel's and the
// image's look, the same on every toolkit.

#include "ExtCtrls.h"

#include "Application.h"

#include "hooks/PanelHooks.h"
#include "hooks/PictureHooks.h"

bool TPicture::Load(const std::string& resource)
{
    const std::optional<TSize> size = PictureHooks::Load(*this, resource);
    m_resource = size ? resource : std::string();
    m_size = size.value_or(TSize{});
    return size.has_value();
}

void TPanel::SetColor(TColor color)
{
    m_color = color;
    PanelHooks::ApplyColor(*this);
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    m_bevelOuter = bevel;
    PanelHooks::ApplyBevel(*this);
}

void TPanel::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        CallHandler([&] { OnMouseDown(this, button, shift, x, y); });
}

namespace {

// One edge of a rectangle: light or dark along its top and left, the other
// along its bottom and right. The bottom and right lines come last, so they
// take the two corners they share with the others.
void edge(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight)
{
    const int right = r.Right - 1;
    const int bottom = r.Bottom - 1;
    canvas.Line({r.Left, r.Top}, {right, r.Top}, topLeft);
    canvas.Line({r.Left, r.Top}, {r.Left, bottom}, topLeft);
    canvas.Line({r.Left, bottom}, {right, bottom}, bottomRight);
    canvas.Line({right, r.Top}, {right, bottom}, bottomRight);
}

}  // namespace

void PaintBevel(TCanvas& canvas, const TRect& box, TBevelShape shape, TBevelStyle style)
{
    if (box.Width() <= 0 || box.Height() <= 0)
        return;
    const TColor light = canvas.EdgeLight();
    const TColor shadow = canvas.EdgeShadow();
    const bool raised = style == TBevelStyle::bsRaised;
    // The first of two lines is the one nearer the top or the left.
    const TColor first = raised ? light : shadow;
    const TColor second = raised ? shadow : light;
    const int right = box.Right - 1;
    const int bottom = box.Bottom - 1;
    switch (shape) {
    case TBevelShape::bsBox:
        edge(canvas, box, first, second);
        break;
    case TBevelShape::bsFrame:
        // Two frames one pixel apart, the first colour's up and left: an
        // etched groove when lowered, a ridge when raised.
        edge(canvas, {box.Left, box.Top, box.Right - 1, box.Bottom - 1}, first, first);
        edge(canvas, {box.Left + 1, box.Top + 1, box.Right, box.Bottom}, second, second);
        break;
    case TBevelShape::bsTopLine:
        canvas.Line({box.Left, box.Top}, {right, box.Top}, first);
        canvas.Line({box.Left, box.Top + 1}, {right, box.Top + 1}, second);
        break;
    case TBevelShape::bsBottomLine:
        canvas.Line({box.Left, bottom - 1}, {right, bottom - 1}, first);
        canvas.Line({box.Left, bottom}, {right, bottom}, second);
        break;
    case TBevelShape::bsLeftLine:
        canvas.Line({box.Left, box.Top}, {box.Left, bottom}, first);
        canvas.Line({box.Left + 1, box.Top}, {box.Left + 1, bottom}, second);
        break;
    case TBevelShape::bsRightLine:
        canvas.Line({right - 1, box.Top}, {right - 1, bottom}, first);
        canvas.Line({right, box.Top}, {right, bottom}, second);
        break;
    }
}

void TPanel::Paint(TCanvas& canvas)
{
    const TRect bounds = ScreenBounds();
    const TRect client{0, 0, bounds.Width(), bounds.Height()};
    canvas.FillRect(client, m_color);
    // The panel's edge is a bevel's box, one pixel wide, just inside it.
    if (m_bevelOuter != TPanelBevel::bvNone)
        PaintBevel(canvas, client, TBevelShape::bsBox,
                   m_bevelOuter == TPanelBevel::bvRaised ? TBevelStyle::bsRaised : TBevelStyle::bsLowered);
}

TBevel::TBevel(TWinControl* parent) : TGraphicControl(parent, TMouseUse::muNone, 185, 41) {}

TBevel::~TBevel()
{
    DestroyHandle();
}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style)
{
    m_style = style;
    Invalidate();
}

void TBevel::Paint(TCanvas& canvas)
{
    PaintBevel(canvas, ClientRect(), m_shape, m_style);
}

TRect FitPicture(TSize picture, const TRect& box)
{
    if (picture.Width <= 0 || picture.Height <= 0 || box.Width() <= 0 || box.Height() <= 0)
        return {box.Left, box.Top, box.Left, box.Top};
    // Full height, unless that is too wide: then full width. The other side
    // is rounded down, so that it never spills over.
    const long long w = picture.Width;
    const long long h = picture.Height;
    int width = static_cast<int>(box.Height() * w / h);
    int height = box.Height();
    if (width > box.Width()) {
        width = box.Width();
        height = static_cast<int>(box.Width() * h / w);
    }
    const int left = box.Left + (box.Width() - width) / 2;
    const int top = box.Top + (box.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

TImage::TImage(TWinControl* parent) : TGraphicControl(parent, TMouseUse::muNone, 185, 41) {}

TImage::~TImage()
{
    DestroyHandle();
}

bool TImage::LoadPicture(const std::string& resource)
{
    const bool found = m_picture.Load(resource);
    Invalidate();
    return found;
}

void TImage::Paint(TCanvas& canvas)
{
    if (!m_picture.Empty())
        canvas.Draw(FitPicture(m_picture.Size(), ClientRect()), m_picture);
}
