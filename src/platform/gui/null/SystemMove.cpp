#include "SystemMove.h"
#include "hooks/SystemMoveHooks.h"

// No window manager moves windows here.
bool SystemMoveHooks::Begin(TControl&, TForm&)
{
    return false;
}
