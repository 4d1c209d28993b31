// What the move by the background does on every platform: find the window
// and let a test's hook take the move; the toolkit's own move is
// SystemMoveHooks::Begin.

#include "SystemMove.h"

#include "Form.h"
#include "hooks/SystemMoveHooks.h"

#include <utility>

namespace {
TSystemMoveHook systemMoveHook;
}  // namespace

bool BeginSystemMove(TControl* pressed)
{
    TForm* form = GetParentForm(pressed);
    if (!form)
        return false;
    if (systemMoveHook)
        return systemMoveHook(form);
    return SystemMoveHooks::Begin(*pressed, *form);
}

void SetSystemMoveHook(TSystemMoveHook hook)
{
    systemMoveHook = std::move(hook);
}
