#pragma once
// Moving a window with the mouse as the desktop moves it by its title bar,
// started from a press anywhere in it; for windows without a title bar.

#include <functional>

class TControl;
class TForm;

// Hands the window that holds the pressed control to the desktop's own move,
// which follows the mouse until the button is released; the control's own
// press ends first. Call it while handling a left-button press on the
// control. Returns whether the desktop took the move: the offscreen platform
// and window managers without the move request cannot move a window this way.
bool BeginSystemMove(TControl* pressed);

// Test seam: when set, BeginSystemMove hands the window to the hook instead of
// the desktop and returns the hook's answer.
using TSystemMoveHook = std::function<bool(TForm* window)>;
void SetSystemMoveHook(TSystemMoveHook hook);
