#pragma once
// Keeps a small control, such as an "i" button, at the right end of a list's
// column header row, on top of the list: a place for a command in a window
// whose layout has no room left for it.

class TControl;
class TListView;

// Room left between the control and the header row's right end, so that the
// control does not sit against the list's frame.
inline constexpr int HeaderPinMargin = 4;

// The control becomes a square as tall as the header row, HeaderPinMargin
// pixels short of the row's right end, and follows the header wherever the
// list lays it out. The control must have the list's
// parent or one of its ancestors as its parent, and be made after the list so
// that it lies above it.
void PinToHeaderEnd(TControl* control, TListView* list);
