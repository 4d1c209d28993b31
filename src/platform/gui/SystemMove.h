#pragma once
// Moving a window with the mouse as the desktop moves it by its title bar,
// started from a press anywhere in it; for windows without a title bar.

#include <functional>

class QWidget;

// Hands the window that holds the widget to the desktop's own move, which
// follows the mouse until the button is released; the desktop also ends the
// press that started it. Call it while handling a left-button press. Returns
// at once, whether the desktop took the move or not: the offscreen platform
// and window managers without the move request cannot move a window this way.
bool BeginSystemMove(QWidget* widget);

// Test seam: when set, BeginSystemMove hands the window to the hook instead of
// the desktop and returns the hook's answer.
using TSystemMoveHook = std::function<bool(QWidget* window)>;
void SetSystemMoveHook(TSystemMoveHook hook);
