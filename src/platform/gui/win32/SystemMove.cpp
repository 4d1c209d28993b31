// Moving a window by a press anywhere in it, as the system moves it by its
// caption: the pressed control's own press is ended with WM_LBUTTONUP, then
// WM_NCLBUTTONDOWN with HTCAPTION hands the window to the system's move loop.
// Both are sent, so this returns once the move has ended.

#include "SystemMove.h"
#include "hooks/SystemMoveHooks.h"

#include "Form.h"
#include "Win32Backend.h"

bool SystemMoveHooks::Begin(TControl& pressed, TForm& form)
{
    SendMessageW(TNative::hwnd(&pressed), WM_LBUTTONUP, 0, 0);
    SendMessageW(form.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return true;
}
