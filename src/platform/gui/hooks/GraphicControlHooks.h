#pragma once
// What a toolkit does for a control that paints itself: the native window
// that hosts it paints it again, and learns that its text changed.

#include "GraphicControl.h"

namespace GraphicControlHooks {

// Paints the control again soon, through its Paint over the toolkit's
// canvas.
void Invalidate(TGraphicControl& control);
// The control's Text() changed, for a toolkit that keeps the text with the
// window (its preferred size, its accessible name).
void TextChanged(TGraphicControl& control);

}  // namespace GraphicControlHooks
