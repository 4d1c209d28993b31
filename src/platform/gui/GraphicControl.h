#pragma once
// A control that paints itself over its parent's background: the label, the
// speed button, the bevel and the image. It keeps its state and its look
// here, once for every platform; each platform gives it one kind of native
// window, which hands it a canvas to paint on and reports the mouse to it.

#include "Canvas.h"
#include "Controls.h"

#include <string>

// What the control's window does with the mouse.
enum class TMouseUse {
    // Nothing: the mouse acts on what lies below, as if the control were
    // not there.
    muNone,
    // It sees the mouse come and go, shows the hint and the cursor, takes
    // double-clicks, and hands presses on to its parent at the same place.
    muPassPresses,
    // It takes the presses itself, without taking the keyboard focus.
    muPresses,
};

class TGraphicControl : public TControl {
public:
    ~TGraphicControl() override;

    // Draws the whole control, in its own coordinates; the parent's
    // background is already there.
    virtual void Paint(TCanvas& canvas) = 0;
    // The text the control shows, for its preferred size; empty for none.
    virtual std::string Text() const { return {}; }
    // What a screen reader says for it: its accessible name, or its text.
    std::string AccessibleText() const { return AccessibleName().empty() ? Text() : AccessibleName(); }

    TMouseUse MouseUse() const { return m_mouseUse; }
    // The native window's reports. Places are in the control's own
    // coordinates; a press is followed by its release (or by the loss of
    // the mouse, with a release outside the control) before another comes.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void DblClick() {}
    virtual void MouseDown(TMouseButton, int, int) {}
    virtual void MouseMove(int, int) {}
    virtual void MouseUp(TMouseButton, int, int) {}

    // The control's area in its own coordinates, in the screen's pixels as
    // the canvas paints.
    TRect ClientRect() const
    {
        const TRect bounds = ScreenBounds();
        return {0, 0, bounds.Width(), bounds.Height()};
    }

protected:
    TGraphicControl(TWinControl* parent, TMouseUse mouseUse, int width, int height);
    // Paints the control again soon.
    void Invalidate();
    // Tells the window that Text() has changed.
    void TextChanged();
    void AccessibleNameChanged() override { TextChanged(); }

private:
    const TMouseUse m_mouseUse;
};

// The desktop's colour for text in a window.
TColor WindowTextColor();
