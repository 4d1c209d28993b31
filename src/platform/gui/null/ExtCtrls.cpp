// TPanel over a NullWindow of its own colour, with its edge, and its presses.

#include "ExtCtrls.h"

#include "Application.h"
#include "NullBackend.h"

struct TPanel::Impl {
    TPanelBevel bevel = TPanelBevel::bvNone;
};

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    NullWindow* window = NullNative(this);
    window->color = window->background();
    window->onPress = [this](TMouseButton button, int x, int y) {
        const TShiftState held = button == TMouseButton::mbRight    ? ssRight
                                 : button == TMouseButton::mbMiddle ? ssMiddle
                                                                    : ssLeft;
        if (OnMouseDown)
            CallHandler([&] { OnMouseDown(this, button, held, x, y); });
    };
    window->onPaint = [this, window](TCanvas& canvas) {
        canvas.FillRect({0, 0, window->width, window->height}, window->color);
        if (m_impl->bevel != TPanelBevel::bvNone)
            PaintBevel(canvas, {0, 0, window->width, window->height}, TBevelShape::bsBox,
                       m_impl->bevel == TPanelBevel::bvRaised ? TBevelStyle::bsRaised : TBevelStyle::bsLowered);
    };
}

TPanel::~TPanel()
{
    DestroyComponents();
    DestroyHandle();
}

void TPanel::SetColor(TColor color)
{
    NullNative(this)->color = color;
}

TColor TPanel::Color() const
{
    return NullNative(this)->color;
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    m_impl->bevel = bevel;
}

TPanelBevel TPanel::BevelOuter() const
{
    return m_impl->bevel;
}
