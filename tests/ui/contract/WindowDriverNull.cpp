// The window scenarios' driver over the null toolkit: it is the desktop,
// handing keys, clicks and drags to the null windows through the toolkit's
// own delivery (NullDesktop), and reads the windows' state back.

#include "WindowDriver.h"

#include "Label.h"
#include "NullNative.h"
#include "null/NullQueue.h"

#include <chrono>
#include <cstdlib>

namespace Driver {

namespace {

// Called with a list this still gives the plain window, as the list is taken as a TControl;
// NullNative called with the TListView itself gives the NullList state instead.
NullWindow* windowOf(TControl* control)
{
    return NullNative(control);
}

// The middle of a row in its top-level window's coordinates, scrolled into
// view first as a user would.
TPoint rowMiddle(TListView* list, int row)
{
    NullWindow* window = windowOf(list);
    NullList* state = NullNative(list);
    state->ensureVisible(*window, row);
    // Read after the scroll, so that it is the row's place as now shown. The rectangle is in the
    // list's own coordinates: for a list at (10, 20) and a row from (2, 30) to (102, 50), the
    // middle comes out as (62, 60).
    const TRect r = state->rowRect(*window, row);
    const TPoint at = window->inRoot();
    return {at.X + (r.Left + r.Right) / 2, at.Y + (r.Top + r.Bottom) / 2};
}

// The place is in the root's coordinates, so callers add the control's inRoot() first. No Pump
// follows the release.
void clickAt(NullWindow* root, TPoint at)
{
    NullDesktop::Press(root, at.X, at.Y);
    NullDesktop::Release(root, at.X, at.Y);
}

}  // namespace

void Pump()
{
    NullQueue::RunPending();
}

void WaitForInput(int milliseconds)
{
    // The null toolkit has no native input to wait on, so the task queue alone is watched.
    // WaitUntil pumps again right after this returns.
    NullQueue::WaitForTask(std::chrono::milliseconds(milliseconds));
}

void UserClose(TForm* form)
{
    NullDesktop::Close(windowOf(form));
}

bool NativeVisible(TForm* form)
{
    return windowOf(form)->visible();
}

void Activate(TForm* form)
{
    NullDesktop::Activate(windowOf(form));
    Pump();
}

void MinimizeAndRestore(TForm* form)
{
    NullWindow* window = windowOf(form);
    window->minimized = true;
    // No window is active while the form is minimised, so the Activate below is a real change of
    // the active window. The flag is cleared before it, so the form is activated as a restored
    // window.
    NullDesktop::Activate(nullptr);
    window->minimized = false;
    Activate(form);
}

bool NativeMinimized(TForm* form)
{
    return windowOf(form)->minimized;
}

bool NativeBlocksInput(TForm* form)
{
    return NullDesktop::BlocksInput(windowOf(form));
}

std::shared_ptr<void> ShowToolkitModal(TForm* over)
{
    // A window of the toolkit's own, with no control behind it.
    auto* modal = new NullWindow(nullptr, nullptr);
    modal->owner = windowOf(over);
    modal->shown = true;
    NullDesktop::BeginModal(modal);
    // The holder sees only void, so the deleter casts back to NullWindow for the right destructor
    // to run when the last copy goes.
    return std::shared_ptr<void>(modal, [](void* window) { delete static_cast<NullWindow*>(window); });
}

std::string NativeHint(TControl* control)
{
    return windowOf(control)->toolTip;
}

bool NativeHandCursor(TControl* control)
{
    const TCursorHandle cursor = windowOf(control)->cursor;
    // A window without a cursor holds 0, which must not pass for the hand even if the screen table
    // gave 0 for it as well.
    return cursor != 0 && cursor == Screen->Cursor(crHandPoint);
}

Pixels Grab(TControl* control)
{
    NullPixels grabbed = NullGrab(control);
    // The pixels are moved out, not copied. Pixels::At finds them as y * width + x, so they must
    // lie row by row with no gaps.
    return Pixels{grabbed.width, grabbed.height, std::move(grabbed.pixels)};
}

std::string AccessibleName(TControl* control)
{
    return windowOf(control)->accessibleName;
}

int TextWidth(TControl* control, const std::string& text)
{
    return NullTextExtent(windowOf(control)->effectiveFont(), text).Width;
}

int FontHeight(TControl* control)
{
    return windowOf(control)->effectiveFont().height;
}

void DoubleClick(TControl* control)
{
    NullWindow* window = windowOf(control);
    const TPoint at = window->inRoot();
    NullDesktop::DoubleClick(window->root(), at.X + window->width / 2, at.Y + window->height / 2);
}

void MouseOver(TControl* control)
{
    NullWindow* window = windowOf(control);
    const TPoint at = window->inRoot();
    NullDesktop::MoveMouse(window->root(), at.X + window->width / 2, at.Y + window->height / 2);
    Pump();
}

// A place of the window where no child lies: the mouse moves there through
// the window, which tells the control it left.
void MouseAway(TControl* control)
{
    NullWindow* root = windowOf(control)->root();
    // Three places just inside the corners, tried in turn: in a root of 300 by 200 they are (1,
    // 1), (1, 198) and (298, 1). If children cover all three, the mouse stays where it is.
    for (const TPoint place : {TPoint{1, 1}, TPoint{1, root->height - 2}, TPoint{root->width - 2, 1}}) {
        if (root->windowAt(place.X, place.Y) == root) {
            NullDesktop::MoveMouse(root, place.X, place.Y);
            Pump();
            return;
        }
    }
}

bool HasFocus(TControl* control)
{
    NullWindow* window = windowOf(control);
    // Each root keeps its own focus, so the answer does not depend on whether that window is the
    // active one.
    return window->root()->focus == window;
}

void PressKey(TControl* focused, TKey key, TShiftState shift)
{
    NullDesktop::PressKey(windowOf(focused), key, shift);
}

// Nothing is animated here: a shortcut clicks at once.
void Settle()
{
    Pump();
}

void ClickRow(TListView* list, int row)
{
    clickAt(windowOf(list)->root(), rowMiddle(list, row));
}

void DoubleClickRow(TListView* list, int row)
{
    const TPoint at = rowMiddle(list, row);
    NullDesktop::DoubleClick(windowOf(list)->root(), at.X, at.Y);
}

void HoverRow(TListView* list, int row)
{
    const TPoint at = rowMiddle(list, row);
    // Unlike MouseOver, this does not pump after the move.
    NullDesktop::MoveMouse(windowOf(list)->root(), at.X, at.Y);
}

void ClickBelowRows(TListView* list)
{
    NullWindow* window = windowOf(list);
    const NullList* state = NullNative(list);
    const TRect last = state->rowRect(*window, state->rows - 1);
    const int below = last.Bottom + 10;
    // Without room under the last row nothing is clicked: a last row ending at 195 in a list 200
    // high would put the click at 205, outside the list.
    if (below >= window->height - NullList::Frame)
        return;
    const TPoint at = window->inRoot();
    clickAt(window->root(), {at.X + 50, at.Y + below});
}

void PressAt(TControl* control, int x, int y, TMouseButton button)
{
    NullWindow* window = windowOf(control);
    const TPoint at = window->inRoot();
    NullDesktop::Press(window->root(), at.X + x, at.Y + y, button);
}

void ReleaseAt(TControl* control, int x, int y, TMouseButton button)
{
    NullWindow* window = windowOf(control);
    const TPoint at = window->inRoot();
    // The offset is added without clamping, so a place outside the control stays outside: x = -5
    // on a control at 30 releases at 25 in the root.
    NullDesktop::Release(window->root(), at.X + x, at.Y + y, button);
}

DropAnswers DragAndDrop(TForm* form, const DragData& data, TDropActions offered)
{
    // Local files alone are files; with anything else, the drag is that.
    std::optional<std::vector<std::string>> paths;
    // Unset, rather than an empty list, means a drag that is not plain files: two files together
    // with one web address leave it unset, as does text alone.
    if (!data.files.empty() && data.webAddresses.empty())
        paths = data.files;
    NullWindow* window = windowOf(form);
    DropAnswers answers;
    answers.enter = NullDesktop::Drag(window, paths, offered, false);
    // A refusal ends the drag, and the steps not reached keep their daNone. Only the last call
    // passes true, which makes it the drop.
    if (answers.enter == daNone)
        return answers;
    answers.over = NullDesktop::Drag(window, paths, offered, false);
    if (answers.over == daNone)
        return answers;
    answers.drop = NullDesktop::Drag(window, paths, offered, true);
    return answers;
}

bool NativeAcceptsDrops(TForm* form)
{
    return windowOf(form)->acceptsDrops;
}

std::string LocalPath(const std::string& relative)
{
    return "/tmp/" + relative;
}

Rect Geometry(TControl* control)
{
    NullWindow* window = windowOf(control);
    const TPoint at = window->inRoot();
    return Rect{at.X, at.Y, window->width, window->height};
}

Rect ClientArea(TForm* form)
{
    NullWindow* window = windowOf(form);
    return Rect{0, 0, window->width, window->height};
}

Rect Frame(TForm* form)
{
    NullWindow* window = windowOf(form);
    // The null window has no border of its own, so the size equals ClientArea's; only the position
    // differs, being the window's own left and top instead of 0, 0.
    return Rect{window->left, window->top, window->width, window->height};
}

int RowPictureSide(TListView* list)
{
    // The height alone stands for the side, so the pictures are taken to be square.
    return NullNative(list)->imageHeight;
}

double LayoutScale(TForm* form)
{
    // Dividing by 96.0 keeps the fraction: 144 gives 1.5, where whole numbers would give 1.
    return form->PixelsPerInch() / 96.0;
}

double ScreenScale(TForm* form)
{
    return form->PixelsPerInch() / 96.0;
}

// Without a toolkit the desktop is this driver: it tells the form itself.
bool MoveToScreenOfDpi(TForm* form, int dpi)
{
    const Rect frame = Frame(form);
    const int from = form->PixelsPerInch();
    // The top left stays and only the size is scaled. Multiplying before dividing matters in whole
    // numbers: 400 * 144 / 96 is 600, while 144 / 96 first would give 1 and leave the width at
    // 400. Fractions are cut, so 401 gives 601.
    form->DoDpiChanged(dpi, TRect{frame.left, frame.top, frame.left + frame.width * dpi / from,
                                  frame.top + frame.height * dpi / from});
    Pump();
    return true;
}

Rect HeaderRow(TListView* list)
{
    NullWindow* window = windowOf(list);
    const TPoint at = window->inRoot();
    // The frame is taken off on both sides, so the header's right() equals InnerRight for the same
    // list.
    return Rect{at.X + NullList::Frame, at.Y + NullList::Frame, window->width - 2 * NullList::Frame,
                NullNative(list)->headerHeight(*window)};
}

int InnerRight(TListView* list)
{
    NullWindow* window = windowOf(list);
    return window->inRoot().X + window->width - NullList::Frame;
}

}  // namespace Driver
