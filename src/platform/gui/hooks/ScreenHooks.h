#pragma once
// What a toolkit gives the screen's cursor table.

#include "Controls.h"

namespace ScreenHooks {

// The desktop's own cursor of that kind, never 0.
TCursorHandle SystemCursor(TSystemCursor cursor);

}  // namespace ScreenHooks
