// The one window of every control that paints itself: the control paints on
// request (NullGrab), and the mouse goes to it as its mouse use asks.

#include "GraphicControl.h"
#include "hooks/GraphicControlHooks.h"
#include "hooks/ScreenHooks.h"

#include "NullBackend.h"

TGraphicControl::TGraphicControl(TWinControl* parent, TMouseUse mouseUse, int width, int height)
    : TControl(parent, parent), m_mouseUse(mouseUse)
{
    NullWindow* window = NullNative(this);
    window->width = width;
    window->height = height;
    window->mouseTransparent = mouseUse == TMouseUse::muNone;
    window->onPaint = [this](TCanvas& canvas) { Paint(canvas); };
    window->onEnter = [this] { MouseEnter(); };
    window->onLeave = [this] { MouseLeave(); };
    if (mouseUse == TMouseUse::muPassPresses)
        window->onDoubleClick = [this](int, int) { DblClick(); };
    if (mouseUse == TMouseUse::muPresses) {
        window->onPress = [this](TMouseButton button, int x, int y) { MouseDown(button, x, y); };
        window->onMove = [this](int x, int y) { MouseMove(x, y); };
        window->onRelease = [this](TMouseButton button, int x, int y) { MouseUp(button, x, y); };
    }
}

TGraphicControl::~TGraphicControl()
{
    DestroyHandle();
}

// Nothing is on a screen: the control is painted whenever it is looked at.
void GraphicControlHooks::Invalidate(TGraphicControl&) {}

void GraphicControlHooks::TextChanged(TGraphicControl& control)
{
    NullNative(&control)->accessibleName = control.AccessibleText();
}

TColor ScreenHooks::WindowTextColor()
{
    return NullWindowTextColor;
}
