#pragma once
// Keeps a small control, such as a "?" button, at the right end of a list's
// column header row, on top of the list: a place for a command in a window
// whose layout has no room left for it.

class QTreeView;
class QWidget;

// The control becomes a square as tall as the header row and follows the
// header wherever the list lays it out. The control must be a sibling of the
// list or a child of one of the list's ancestors, made after the list so that
// it lies above it.
void PinToHeaderEnd(QWidget* control, QTreeView* list);
