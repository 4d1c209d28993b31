#include "SystemMove.h"

// No window manager moves windows here.
bool BeginNativeSystemMove(TControl*, TForm*)
{
    return false;
}
