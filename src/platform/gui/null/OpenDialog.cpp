#include "OpenDialog.h"

// No dialog can be shown: without the layer's answer seam, the user
// cancels.
bool TOpenDialog::ExecuteNative()
{
    return false;
}
