#pragma once
// What the controls share: the visible control with its place, hint, cursor
// and font; the events' types; the keys and mouse buttons; and the screen's
// cursor table.
//
// Each class of the layer keeps its state and its rules here, and reaches its
// toolkit through the hooks that hooks/ declares, one header per class. The
// toolkit keeps its native state in a struct Impl of the class that it
// defines, and reaches it through the TNative friend that it defines too;
// hooks/Construction.h lists those, with the constructors that make them.

#include "Classes.h"
#include "Graphics.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

using TControlEvent = std::function<void(TObject* Sender)>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The keys and mouse buttons held down when a key or mouse event happened.
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};
using TShiftState = unsigned;

// Sender, the button pressed, the shift state, and the place in the control's
// own coordinates.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// Key codes, numbered as the virtual keys of the desktop the windows were
// first drawn for. A handler that sets the key to 0 has used it up.
using TKey = unsigned short;
inline constexpr TKey vkNone = 0;
inline constexpr TKey vkReturn = 0x0D;
inline constexpr TKey vkEscape = 0x1B;
inline constexpr TKey vkSpace = 0x20;
inline constexpr TKey vkInsert = 0x2D;
inline constexpr TKey vkF1 = 0x70;
// Letters and digits are their upper-case ASCII codes, 'A' and '0' onwards.
using TKeyEvent = std::function<void(TObject* Sender, TKey& Key, TShiftState Shift)>;

// Shows a key press to a handler; true when the handler used the key up (set
// it to 0), so that it goes no further. A handler that fails leaves it.
bool KeyUsedUp(const TKeyEvent& handler, TObject* sender, TKey key, TShiftState shift);

// Cursor identifiers as the windows use them; the screen's table maps them to
// the desktop's cursors.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crHandPoint = -21;

// A cursor of the desktop as the table holds it; 0 is none.
using TCursorHandle = std::uintptr_t;
enum class TSystemCursor { scArrow, scHand };
// The desktop's own cursor of that kind.
TCursorHandle LoadSystemCursor(TSystemCursor cursor);

class TScreen {
public:
    // The cursor installed for the identifier; until one is, the layer's own:
    // the desktop's hand for crHandPoint, its arrow for the others.
    TCursorHandle Cursor(TCursor id) const;
    void SetCursor(TCursor id, TCursorHandle cursor);

private:
    std::map<TCursor, TCursorHandle> m_cursors;
};

extern TScreen* const Screen;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TWinControl;
class TForm;

// A visible part of a window, placed in its parent's client area. The parent
// also owns it, so it goes with the parent.
class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return m_parent; }

    void SetName(const std::string& name) override;

    // Places and sizes are in the pixels of a screen of 96 pixels per inch;
    // the control's form scales them to the screen it is on (PixelsPerInch),
    // so that a window keeps its size to the eye on every screen.
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left);
    void SetTop(int top);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // The size the control would take to show all of its content.
    void GetPreferredSize(int& width, int& height) const;

    // The screen's pixels per inch where the control's window is: 96 until
    // a form says otherwise.
    int PixelsPerInch() const;
    // A length of the layout in the screen's own pixels, and back; rounded
    // to the nearest, so that a length scaled and taken back is the same.
    int ScaleToScreen(int pixels) const;
    int ScaleFromScreen(int pixels) const;
    // Where the native window is, in the screen's own pixels.
    TRect ScreenBounds() const;
    // The control is placed by a rule that follows another control (a pin
    // to a list's header row), not by its own bounds; laid out again for
    // another screen, it is left to that rule.
    bool PlacedByRule() const { return m_placedByRule; }
    void SetPlacedByRule(bool placed) { m_placedByRule = placed; }

    bool Visible() const;
    void Show();
    void Hide();
    // Puts the control above its siblings.
    void BringToFront();
    // Gives the control the keyboard focus once its window is active.
    void SetFocus();

    // The hint shows when the mouse rests on the control, only while ShowHint
    // is on and the hint is not empty.
    void SetHint(const std::string& hint);
    const std::string& Hint() const { return m_hint; }
    void SetShowHint(bool show);
    bool ShowHint() const { return m_showHint; }
    // The hint the mouse brings up: empty while none may show.
    std::string ShownHint() const { return m_showHint ? m_hint : std::string(); }

    // What a screen reader says for the control: its name for assistive
    // technology. Empty: the control's own text, if it has any.
    void SetAccessibleName(const std::string& name);
    const std::string& AccessibleName() const { return m_accessibleName; }

    // The mouse cursor over the control, from the screen's table at the time
    // it is set; crDefault gives the control's usual cursor.
    void SetCursor(TCursor cursor);
    TCursor Cursor() const { return m_cursor; }

    // The font for the control's text; height in pixels. Until it is set, the
    // control follows its parent's. An unknown family is replaced by the
    // desktop's closest match.
    void SetFont(const std::string& name, int height, bool bold = false);
    // The control's own font, or the nearest parent's; none: the desktop's.
    const TFont* Font() const;
    bool HasOwnFont() const { return m_font.has_value(); }
    // Font(), its height scaled to the screen (rounded down), for the
    // native window.
    TFont ScreenFont() const;

protected:
    TControl(TComponent* owner, TWinControl* parent);
    // Lets the native window go now; each class calls it first in its
    // destructor, so that no native event reaches a half-destroyed object.
    void DestroyHandle();
    // Hands the accessible name to the native window; a control that paints
    // itself folds it into what its window says for its text.
    virtual void AccessibleNameChanged();

private:
    friend class TForm;
    // The control and those that follow its font take it.
    void FontChanged();

    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    TWinControl* m_parent;
    std::string m_hint;
    std::string m_accessibleName;
    bool m_showHint = false;
    TCursor m_cursor = crDefault;
    std::optional<TFont> m_font;
    bool m_placedByRule = false;
};

// A control that holds other controls.
class TWinControl : public TControl {
protected:
    using TControl::TControl;
};

// The form that holds the control, or the control itself if it is a form.
TForm* GetParentForm(TControl* control);
