#pragma once
// What a toolkit does for a list view: its native list shows the column,
// colour, pictures and entries that the list holds, and keeps the selection
// and the focus frame, which it moves by itself as the keys and the mouse
// ask. Up from the native list come the list's Do… calls: the selection
// changed, the mouse is over an entry, a double-click.

#include "ListView.h"

namespace ListViewHooks {

void ApplyColumn(TListView& list);
void ApplyColor(TListView& list);
// The pictures of SmallImages(), before any entry is added.
void ApplyImages(TListView& list);
// The entry goes in at its index.
void InsertRow(TListView& list, const TListItem& item);
// Redraws the rows whose look the hot entry changed (the one that was hot
// before and HotIndex() now) and sets the mouse cursor.
void ApplyHot(TListView& list, int previous);

// The selection and the focus frame, as the native list keeps them.
bool RowSelected(const TListView& list, int index);
int FocusedRow(const TListView& list);
// Selects the row and gives it the focus frame; -1 clears the selection.
void SelectRow(TListView& list, int index);
// Moves the focus frame to the row; -1 takes it away.
void FocusRow(TListView& list, int index);

}  // namespace ListViewHooks
