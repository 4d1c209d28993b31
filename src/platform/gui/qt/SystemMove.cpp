// The desktop's own window move, which Qt asks for on X11 and Wayland.

#include "SystemMove.h"

#include "Form.h"
#include "QtBackend.h"

#include <QWindow>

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
    // Qt ends the control's press itself when the desktop takes the move.
    QWindow* window = TNative::widget(form)->windowHandle();
    return window && window->startSystemMove();
}

void SetSystemMoveHook(TSystemMoveHook hook)
{
    systemMoveHook = std::move(hook);
}
