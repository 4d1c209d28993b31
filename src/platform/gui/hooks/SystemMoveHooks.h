#pragma once
// What a toolkit does to move a window by a press anywhere in it.

class TControl;
class TForm;

namespace SystemMoveHooks {

// Ends the pressed control's own press and hands the form's window to the
// desktop's own move; returns whether the desktop took it.
bool Begin(TControl& pressed, TForm& form);

}  // namespace SystemMoveHooks
