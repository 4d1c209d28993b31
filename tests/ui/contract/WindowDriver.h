#pragma once
// What the window scenarios do and look at through a toolkit. Each backend's
// driver acts as the desktop would (the window manager's close box, a key
// delivered to the focused window, a click on a list's row, a drag from a
// file manager) and reads the native windows' own state, so that one suite
// checks the layer's contract over every toolkit.

#include "Controls.h"
#include "Form.h"
#include "ListView.h"
#include "ToolkitTraits.h"

class TLabel;

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Driver {

// Where the toolkits themselves differ, and the scenarios expect what the
// toolkit does: what the toolkit states of itself (ToolkitTraits.h), read
// once (WindowDriver.cpp) for every driver.
using Traits = TToolkitTraits;
Traits TraitsOf();

// Lets the toolkit handle what is queued (posted messages, deferred
// deletions, worker requests).
void Pump();
// Waits a few milliseconds at most for the toolkit's input or a posted
// message, handling only what the toolkit handles while it waits.
void WaitForInput(int milliseconds);
// Pumps until the condition holds or the time is up; the condition's last
// value. Written once (WindowDriver.cpp) over Pump and WaitForInput.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000);

// ---- Windows ----
// The window manager's close box, as the user clicks it.
void UserClose(TForm* form);
bool NativeVisible(TForm* form);
bool NativeMinimized(TForm* form);
// Whether the toolkit keeps the user's input from the form now, as it does
// behind a modal window.
bool NativeBlocksInput(TForm* form);
// The user brings the form's window to the front and makes it the active
// one, as with Alt+Tab or a click on its title bar.
void Activate(TForm* form);
// The window minimised, then restored, as from its title bar and taskbar.
void MinimizeAndRestore(TForm* form);
// A modal window of the toolkit's own over the form, shown while the
// returned object lives.
std::shared_ptr<void> ShowToolkitModal(TForm* over);

// The hint the native control shows when the mouse rests on it.
std::string NativeHint(TControl* control);
// The name assistive technology gets for the native control.
std::string AccessibleName(TControl* control);
// Whether the native control shows the screen table's hand (crHandPoint)
// when the mouse is over it.
bool NativeHandCursor(TControl* control);
// What the control paints, row by row: none where it leaves a pixel
// transparent (over nothing, or over white where the toolkit paints only
// over a background).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::optional<TColor>> colours;
    std::optional<TColor> At(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};
Pixels Grab(TControl* control);
// How many of the pixels the control paints are within tolerance of the
// colour in each of red, green and blue. Written once, over Grab.
int PixelsNear(TControl* control, TColor colour, int tolerance = 40);
// The width of one line of text as the control draws it, in its font.
int TextWidth(TControl* control, const std::string& text);
// The width of a label's caption as drawn, in the label's own font. Written
// once, over TextWidth.
int CaptionWidth(TLabel* label);
// The character height of the font the native control draws with.
int FontHeight(TControl* control);
// A double-click on the control, as the desktop sends it.
void DoubleClick(TControl* control);
// The mouse moves onto the middle of the control, and then off it, onto an
// empty place of its window.
void MouseOver(TControl* control);
void MouseAway(TControl* control);

// ---- Keys and the mouse ----
// Whether the control has the keyboard focus in its window.
bool HasFocus(TControl* control);
// A key press (and its release) as the desktop delivers it to the control
// that has the focus, in its active window, with the modifiers held.
void PressKey(TControl* focused, TKey key, TShiftState shift = 0);
// Lets what a key or a click started play out: a shortcut's click comes a
// moment after the button's press is shown.
void Settle();
// A click, and a double-click, on the middle of a list's row; the mouse
// resting there; a click on the empty space below the last row.
void ClickRow(TListView* list, int row);
void DoubleClickRow(TListView* list, int row);
void HoverRow(TListView* list, int row);
void ClickBelowRows(TListView* list);
// A mouse button pressed at a place of the control, in its own coordinates,
// as the desktop delivers it to the window there; then its release at a
// place that may lie outside the control, delivered where the desktop
// delivers it while the button is held.
void PressAt(TControl* control, int x, int y, TMouseButton button = TMouseButton::mbLeft);
void ReleaseAt(TControl* control, int x, int y, TMouseButton button = TMouseButton::mbLeft);

// ---- Drops ----
struct DragData {
    std::vector<std::string> files;  // local paths, this system's form
    std::vector<std::string> webAddresses;
    // Neither: the drag carries only this text.
    std::string text;
};
// What the window answered to each step of a drag over its middle: daNone
// for a refusal, or for a step the desktop did not deliver.
struct DropAnswers {
    TDropActions enter = daNone;
    TDropActions over = daNone;
    TDropActions drop = daNone;
    friend bool operator==(const DropAnswers&, const DropAnswers&) = default;
};
DropAnswers DragAndDrop(TForm* form, const DragData& data, TDropActions offered);
// Whether the native window is registered to take drops.
bool NativeAcceptsDrops(TForm* form);
// An absolute local path on this system for a name given with '/' between
// its parts.
std::string LocalPath(const std::string& relative);

// ---- Geometry, in the form's client coordinates ----
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }  // one past the last column
};
Rect Geometry(TControl* control);
// The form's client area (at 0, 0), and its frame on the screen.
Rect ClientArea(TForm* form);
Rect Frame(TForm* form);
// The side of the pictures the list draws beside its entries.
int RowPictureSide(TListView* list);

// ---- Screens of other densities ----
// How the native geometry's pixels relate to the layout's, which are those
// of a screen of 96 pixels per inch: the screen's density over 96 where the
// layer scales the windows; 1 where the toolkit scales whole windows itself
// and hands the layer pixels of the layout's size.
double LayoutScale(TForm* form);
// The screen's scale where the window is, as the toolkit has it: its density
// over 96.
double ScreenScale(TForm* form);
// The desktop moves the window to a screen of this density, suggesting a
// frame at the same top left, scaled, as when the window is dragged to
// another monitor. False where the toolkit scales whole windows itself and
// no such move reaches the layer.
bool MoveToScreenOfDpi(TForm* form, int dpi);
// The list's header row (its top and height), and where the list's inner
// area ends on the right (inside its frame).
Rect HeaderRow(TListView* list);
int InnerRight(TListView* list);

}  // namespace Driver
