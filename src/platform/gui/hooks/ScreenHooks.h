#pragma once
// What a toolkit tells of the desktop: its cursors and its colour for text.

#include "Controls.h"

namespace ScreenHooks {

// The desktop's own cursor of that kind, never 0.
TCursorHandle SystemCursor(TSystemCursor cursor);
// The desktop's colour for text in a window.
TColor WindowTextColor();

}  // namespace ScreenHooks
