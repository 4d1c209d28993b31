// TPanel over a NullWindow of its own colour: the window paints it and
// reports its presses.

#include "ExtCtrls.h"
#include "hooks/PanelHooks.h"

#include "NullBackend.h"

struct TPanel::Impl {};

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    NullWindow* window = NullNative(this);
    window->color = window->background();
    m_color = window->color;
    // The desktop here holds one button at a time: the one pressed.
    window->onPress = [this](TMouseButton button, int x, int y) {
        const TShiftState held = button == TMouseButton::mbRight    ? ssRight
                                 : button == TMouseButton::mbMiddle ? ssMiddle
                                                                    : ssLeft;
        DoMouseDown(button, held, x, y);
    };
    window->onPaint = [this](TCanvas& canvas) { Paint(canvas); };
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
