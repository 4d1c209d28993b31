// The desktop's own window move, which Qt asks for on X11 and Wayland.

#include "SystemMove.h"
#include "hooks/SystemMoveHooks.h"

#include "Form.h"
#include "QtBackend.h"

#include <QWindow>

bool SystemMoveHooks::Begin(TControl&, TForm& form)
{
    // Qt ends the control's press itself when the desktop takes the move.
    QWindow* window = TNative::widget(&form)->windowHandle();
    return window && window->startSystemMove();
}
