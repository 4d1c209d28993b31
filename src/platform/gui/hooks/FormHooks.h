#pragma once
// What a toolkit does for a form, its top-level window: the window takes the
// caption, border, size, colour, icon and drop target that the form holds;
// it closes, minimises and runs a modal show as the form's rules decide.
// Up from the window come the form's Do… calls: a close request, a drag or
// a drop of files, the first show, and the keys.

#include "Form.h"

namespace FormHooks {

// The handle PostMessage reaches the form's WndProc through.
HWND Handle(const TForm& form);

void ApplyCaption(TForm& form);
// The frame and its buttons from BorderStyle() and BorderIcons(); the client
// size stays.
void ApplyBorder(TForm& form);
// A window that is not sizeable keeps this size.
void ApplyClientSize(TForm& form, int width, int height);
TSize ClientSize(const TForm& form);
void ApplyColor(TForm& form);
// The picture Icon() names, on the title bar and the taskbar.
void ApplyIcon(TForm& form);
// Whether the window takes files dragged from the desktop; throws, and
// takes none, when the desktop refuses.
void ApplyAcceptFiles(TForm& form, bool accept);

// The taskbar button shows TaskbarProgressState() and its percentage.
void ApplyTaskbarProgress(TForm& form);

// Asks the window to close as the desktop's close box does: the request
// comes back to the form's DoCloseRequest.
void RequestClose(TForm& form);
void ApplyMinimized(TForm& form);
// Whether a modal show of the form runs now.
bool ModalShowRunning(const TForm& form);
// The form closes: its window hidden (or left for the modal show to hide as
// it ends), the show's loop told to end, and the form released, when asked,
// once the loop gets to it.
void ApplyClosed(TForm& form, bool modalShow, bool release);
// Shows the window modally and serves the loop until the show is ended
// (ApplyClosed, or a ModalResult set) or the program quits, the program's
// other windows taking no input meanwhile. False when the form was freed
// meanwhile: it must not be touched then.
bool RunModal(TForm& form);
// The control of the form that has the keyboard focus now, or none.
TControl* FocusedControl(const TForm& form);
// Whether a modal window of the toolkit's own keeps input from the form.
bool BlocksInput(const TForm& form);

}  // namespace FormHooks
