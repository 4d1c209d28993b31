// TPanel over a NullWindow of its own colour, with its edge, and its presses.

#include "ExtCtrls.h"
#include "hooks/PanelHooks.h"

#include "Application.h"
#include "NullBackend.h"

struct TPanel::Impl {};

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    NullWindow* window = NullNative(this);
    window->color = window->background();
    m_color = window->color;
    window->onPress = [this](TMouseButton button, int x, int y) {
        const TShiftState held = button == TMouseButton::mbRight    ? ssRight
                                 : button == TMouseButton::mbMiddle ? ssMiddle
                                                                    : ssLeft;
        if (OnMouseDown)
            CallHandler([&] { OnMouseDown(this, button, held, x, y); });
    };
    window->onPaint = [this, window](TCanvas& canvas) {
        canvas.FillRect({0, 0, window->width, window->height}, window->color);
        if (m_bevelOuter != TPanelBevel::bvNone)
            PaintBevel(canvas, {0, 0, window->width, window->height}, TBevelShape::bsBox,
                       m_bevelOuter == TPanelBevel::bvRaised ? TBevelStyle::bsRaised : TBevelStyle::bsLowered);
    };
}

TPanel::~TPanel()
{
    DestroyComponents();
    DestroyHandle();
}

void PanelHooks::ApplyColor(TPanel& panel)
{
    NullNative(&panel)->color = panel.Color();
}

// The panel is painted from its state each time.
void PanelHooks::ApplyBevel(TPanel&) {}
