#pragma once
// What a toolkit does for every control: its native window takes the place,
// visibility, font, hint and cursor that the control holds, and answers what
// only it knows. The control calls these after it has changed its own state;
// each reads that state from the control.

#include "Controls.h"

namespace ControlHooks {

// The native window goes now, and with it whatever the toolkit made for
// the control (its tooltip, its own font); nothing of it reaches the
// control any more. Called again, it does nothing.
void DestroyHandle(TControl& control);

// The native window takes the control's name, for a toolkit that names its
// windows.
void ApplyName(TControl& control);
// The native window moves to these bounds, in its parent's client area (a
// form's: its frame, on the screen).
void ApplyBounds(TControl& control, const TRect& bounds);
// Where the native window is now: a form's may have been moved or resized
// from outside.
TRect Bounds(const TControl& control);
void ApplyVisible(TControl& control, bool visible);
// Whether the window is on the screen: shown, and its parents too.
bool Visible(const TControl& control);
// Above its siblings.
void BringToFront(TControl& control);
// The keyboard focus, once the window is active.
void SetFocus(TControl& control);
// The size the native window would take to show all of its content.
TSize PreferredSize(const TControl& control);

// The window takes ShownHint().
void ApplyHint(TControl& control);
// Assistive technology takes AccessibleName() as the control's name; a
// control that paints itself tells its window through TextChanged instead.
void ApplyAccessibleName(TControl& control);
// The window takes Cursor()'s current look from the screen's table.
void ApplyCursor(TControl& control);
// The window takes the control's Font(): its own, or the one it follows
// from its parents. Called for a control that changed its own font and for
// each control that follows it.
void ApplyFont(TControl& control);

}  // namespace ControlHooks
