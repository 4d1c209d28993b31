#pragma once
// The null toolkit: no window system, its windows plain data. Each control
// has one NullWindow (place, visibility, font, hint, cursor, and what it does
// with the mouse and the keys); the top-level windows keep the keyboard
// focus; the "desktop" (NullDesktop) delivers input to them as a window
// system would. The layer's backend (this folder) keeps the windows, and the
// contract's driver acts on them as the desktop. Nothing of the program uses
// this header.
//
// Text has fixed metrics, so that what a window shows can be measured: a
// character (a UTF-8 code point) takes NullCharWidth pixels of a line
// NullLineHeight high, and is painted as a solid box (a space as nothing).

#include "Canvas.h"
#include "Controls.h"
#include "Form.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TListView;

struct NullFont {
    std::string name;
    int height = 0;  // pixels
    bool bold = false;
};

// The font of a window that neither it nor its parents were given.
inline constexpr int NullDefaultFontHeight = 12;
// Half the font's height, rounded up; a pixel more in bold.
int NullCharWidth(const NullFont& font);
int NullLineHeight(const NullFont& font);
// Lines broken as TCanvas::TextRect breaks them.
TSize NullTextExtent(const NullFont& font, const std::string& text);

// Colours of the null desktop.
inline constexpr TColor NullWindowColor{240, 240, 240};
inline constexpr TColor NullWindowTextColor{0, 0, 0};
inline constexpr TColor NullButtonFaceColor{225, 225, 225};
// A picture is drawn as a frame round its bounds: there is nothing here to
// read its own pixels with.
inline constexpr TColor NullPictureColor{128, 128, 128};

class NullWindow {
public:
    NullWindow(TControl* control, NullWindow* parent);
    ~NullWindow();
    NullWindow(const NullWindow&) = delete;
    NullWindow& operator=(const NullWindow&) = delete;

    // The control it stands for; none once the control has let it go.
    TControl* control;
    NullWindow* parent;
    std::vector<NullWindow*> children;  // the last one on top
    std::string name;
    int left = 0;
    int top = 0;
    int width = 100;
    int height = 30;
    // Shown by itself; it is visible when its parents are too.
    bool shown = false;
    bool minimized = false;
    bool takesFocus = false;
    // The mouse passes through it to what lies below.
    bool mouseTransparent = false;
    bool acceptsDrops = false;
    std::optional<NullFont> font;
    std::string toolTip;
    std::string accessibleName;  // what a screen reader would say
    TCursorHandle cursor = 0;  // 0: the desktop's arrow
    TColor color = NullWindowColor;
    // A top-level window: the window in it that has the keyboard focus, and
    // the window that owns it (a dialog's).
    NullWindow* focus = nullptr;
    NullWindow* owner = nullptr;

    // What the window does with input, in its own coordinates; unset: it
    // leaves it to its parent (a key, a press) or ignores it.
    std::function<void(TMouseButton button, int x, int y)> onPress;
    std::function<void(TMouseButton button, int x, int y)> onRelease;
    std::function<void(int x, int y)> onMove;
    std::function<void(int x, int y)> onDoubleClick;
    std::function<void()> onEnter;
    std::function<void()> onLeave;
    // True when the key was used.
    std::function<bool(TKey key, TShiftState shift)> onKey;
    // The close box.
    std::function<void()> onClose;
    // A drag over the window (drop false) or its drop: the answer.
    std::function<TDropActions(const std::optional<std::vector<std::string>>& paths, TDropActions offered, bool drop)>
        onDrag;
    // Paints the window's own content over its background, if it has any.
    std::function<void(TCanvas& canvas)> onPaint;
    // Told when its place or size changed.
    std::function<void()> onGeometry;

    bool visible() const;
    NullWindow* root();
    NullFont effectiveFont() const;
    // The background it stands on: its parent's colour.
    TColor background() const;
    // Its top left corner in the top-level window's coordinates.
    TPoint inRoot() const;
    void setGeometry(int x, int y, int w, int h);
    // The topmost visible window under the place (in this window's
    // coordinates) that takes the mouse; this one if no child does.
    NullWindow* windowAt(int x, int y);
};

// The window behind a control.
NullWindow* NullNative(const TControl* control);

// The native list view's own state: one selected row at most, the focus
// frame, and the first row in view below its header.
struct NullList {
    int rows = 0;
    int selected = -1;
    int focused = -1;
    int topRow = 0;
    int imageHeight = 0;
    // In the list's coordinates: a sunken frame, then the header row.
    static constexpr int Frame = 2;
    int headerHeight(const NullWindow& window) const;
    int rowHeight(const NullWindow& window) const;
    TRect rowRect(const NullWindow& window, int row) const;
    // The row at the place, or -1 for the header, the frame or empty space.
    int rowAt(const NullWindow& window, int x, int y) const;
    void ensureVisible(const NullWindow& window, int row);
};
NullList* NullNative(const TListView* list);

// A control's painting, as the desktop would show it, over nothing: each
// pixel's colour, or none where the control painted nothing.
struct NullPixels {
    int width = 0;
    int height = 0;
    std::vector<std::optional<TColor>> pixels;
};
NullPixels NullGrab(const TControl* control);

// The desktop: input delivered as a window system delivers it.
namespace NullDesktop {
// A key press to the window (the one with the focus), through its window's
// shortcuts and key preview, then up from it until a window uses it.
void PressKey(NullWindow* window, TKey key, TShiftState shift);
// A mouse button, at a place in the top-level window's coordinates. The
// window that took a press gets its release, wherever it happens.
void Press(NullWindow* root, int x, int y, TMouseButton button = TMouseButton::mbLeft);
void Release(NullWindow* root, int x, int y, TMouseButton button = TMouseButton::mbLeft);
// A press and release, then the second press as a double-click, and its
// release.
void DoubleClick(NullWindow* root, int x, int y);
void MoveMouse(NullWindow* root, int x, int y);
// The window manager's close box.
void Close(NullWindow* root);
// The top-level window becomes the active one (none: no window of the
// program is); the one that was active is told first. Each keeps its focus.
void Activate(NullWindow* root);
// A drag over the window and its drop: the window's answer to each step.
TDropActions Drag(NullWindow* root, const std::optional<std::vector<std::string>>& paths, TDropActions offered,
                  bool drop);

// The toolkit's modal windows, innermost last: while any is on show, the
// others take no input.
void BeginModal(NullWindow* window);
void EndModal(NullWindow* window);
bool BlocksInput(NullWindow* window);
// The window is going: the desktop forgets it.
void Forget(NullWindow* window);
}  // namespace NullDesktop

// The program's pictures, named by their path among its resources, with
// their own size; quorvel_add_pictures records them before main runs.
void NullRecordPicture(const char* name, int width, int height);
