// No dialog shows here: only the test seam answers.

#include "OpenDialog.h"
#include "hooks/OpenDialogHooks.h"

bool OpenDialogHooks::Execute(TOpenDialog&)
{
    return false;
}
