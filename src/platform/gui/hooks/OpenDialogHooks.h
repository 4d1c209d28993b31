#pragma once
// What a toolkit does for the open dialog: its own dialog for one file.

#include "OpenDialog.h"

namespace OpenDialogHooks {

// Shows the toolkit's dialog modally, with the dialog's title, filter and
// last choice; true when a file was chosen (FileName then holds its path, as
// the file system spells it), false on a cancel.
bool Execute(TOpenDialog& dialog);

}  // namespace OpenDialogHooks
