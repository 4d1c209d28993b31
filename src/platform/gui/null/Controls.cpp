// TControl over a NullWindow, and the desktop's cursors.

#include "NullBackend.h"

#include "GraphicControl.h"
#include "hooks/ControlHooks.h"
#include "hooks/ScreenHooks.h"

// A null parent makes a top-level window, because TNative::window answers null with null; TForm is
// built that way.
TControl::TControl(TComponent* owner, TWinControl* parent)
    : TComponent(owner), m_impl(std::make_unique<Impl>()), m_parent(parent)
{
    m_impl->window = std::make_unique<NullWindow>(this, TNative::window(parent));
}

TControl::~TControl()
{
    DestroyHandle();
}

// Derived destructors such as TListView's come here before ~TControl does, so a later call must
// find the pointer empty and do nothing. The window's link to its control is cut first, so that
// nothing running while the window goes can reach a half-destroyed control through it.
void ControlHooks::DestroyHandle(TControl& control)
{
    std::unique_ptr<NullWindow>& window = TNative::control(&control).window;
    if (window)
        window->control = nullptr;
    window.reset();
}

void ControlHooks::ApplyName(TControl& control)
{
    TNative::window(&control)->name = control.Name();
}

void ControlHooks::ApplyBounds(TControl& control, const TRect& bounds)
{
    TNative::window(&control)->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

TRect ControlHooks::Bounds(const TControl& control)
{
    const NullWindow& w = *TNative::window(&control);
    return TRect{w.left, w.top, w.left + w.width, w.top + w.height};
}

// A control that paints text takes the room of its text; the others keep
// their size.
TSize ControlHooks::PreferredSize(const TControl& control)
{
    const NullWindow& window = *TNative::window(&control);
    if (const auto* graphic = dynamic_cast<const TGraphicControl*>(&control)) {
        // Empty text asks for no room. Otherwise, in a plain font of height 13, a character is (13
        // + 1) / 2 = 7 wide, so one line of four characters takes 28 by 13.
        const std::string text = graphic->Text();
        return text.empty() ? TSize{} : NullTextExtent(window.effectiveFont(), text);
    }
    return TSize{window.width, window.height};
}

bool ControlHooks::Visible(const TControl& control)
{
    return TNative::window(&control)->visible();
}

void ControlHooks::ApplyVisible(TControl& control, bool visible)
{
    TNative::window(&control)->shown = visible;
}

void ControlHooks::BringToFront(TControl& control)
{
    NullWindow* window = TNative::window(&control);
    // The last child is the front one, so the window moves to the end of its parent's list; a
    // top-level window has no siblings here and stays put.
    if (NullWindow* parent = window->parent) {
        std::erase(parent->children, window);
        parent->children.push_back(window);
    }
}

void ControlHooks::SetFocus(TControl& control)
{
    NullWindow* window = TNative::window(&control);
    // Focusing a top-level window clears the focused child; a child that takes no focus leaves the
    // current one alone.
    if (window->takesFocus || !window->parent)
        window->root()->focus = window->parent ? window : nullptr;
}

void ControlHooks::ApplyHint(TControl& control)
{
    TNative::window(&control)->toolTip = control.ShownHint();
}

void ControlHooks::ApplyCursor(TControl& control)
{
    // 0 marks crDefault, which is why SystemCursor numbers its cursors from 1.
    TNative::window(&control)->cursor = control.Cursor() == crDefault ? 0 : Screen->Cursor(control.Cursor());
}

void ControlHooks::ApplyAccessibleName(TControl& control)
{
    TNative::window(&control)->accessibleName = control.AccessibleName();
}

// A window without a font of its own follows its parent's by itself.
void ControlHooks::ApplyFont(TControl& control)
{
    NullWindow& window = *TNative::window(&control);
    if (control.HasOwnFont()) {
        const TFont own = control.ScreenFont();
        window.font = NullFont{own.Name, own.Height, own.Bold};
    }
    // The header's height follows the font.
    if (window.onGeometry)
        window.onGeometry();
}

// The desktop's cursors, numbered from 1 so that none is 0.
TCursorHandle ScreenHooks::SystemCursor(TSystemCursor cursor)
{
    return cursor == TSystemCursor::scHand ? 2 : 1;
}

NullWindow* NullNative(const TControl* control)
{
    return TNative::window(control);
}
