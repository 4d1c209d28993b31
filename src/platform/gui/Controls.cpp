#include "Controls.h"

#include "Application.h"
#include "Form.h"
#include "hooks/ControlHooks.h"
#include "hooks/ScreenHooks.h"

namespace {
TScreen theScreen;
}

TScreen* const Screen = &theScreen;

TCursorHandle LoadSystemCursor(TSystemCursor cursor)
{
    return ScreenHooks::SystemCursor(cursor);
}

TColor WindowTextColor()
{
    return ScreenHooks::WindowTextColor();
}

TCursorHandle TScreen::Cursor(TCursor id) const
{
    if (const auto it = m_cursors.find(id); it != m_cursors.end())
        return it->second;
    return LoadSystemCursor(id == crHandPoint ? TSystemCursor::scHand : TSystemCursor::scArrow);
}

void TScreen::SetCursor(TCursor id, TCursorHandle cursor)
{
    m_cursors[id] = cursor;
}

void TControl::SetName(const std::string& name)
{
    TComponent::SetName(name);
    ControlHooks::ApplyName(*this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    ControlHooks::ApplyBounds(*this, TRect{left, top, left + width, top + height});
}

void TControl::SetLeft(int left)
{
    SetBounds(left, Top(), Width(), Height());
}

void TControl::SetTop(int top)
{
    SetBounds(Left(), top, Width(), Height());
}

int TControl::Left() const
{
    return ControlHooks::Bounds(*this).Left;
}

int TControl::Top() const
{
    return ControlHooks::Bounds(*this).Top;
}

int TControl::Width() const
{
    return ControlHooks::Bounds(*this).Width();
}

int TControl::Height() const
{
    return ControlHooks::Bounds(*this).Height();
}

void TControl::GetPreferredSize(int& width, int& height) const
{
    const TSize size = ControlHooks::PreferredSize(*this);
    width = size.Width;
    height = size.Height;
}

bool TControl::Visible() const
{
    return ControlHooks::Visible(*this);
}

void TControl::Show()
{
    // A window is placed before it shows, never moved once on the screen.
    if (auto* form = dynamic_cast<TForm*>(this))
        form->DoFirstShow();
    ControlHooks::ApplyVisible(*this, true);
}

void TControl::Hide()
{
    ControlHooks::ApplyVisible(*this, false);
}

void TControl::BringToFront()
{
    ControlHooks::BringToFront(*this);
}

void TControl::SetFocus()
{
    // The window gives the focus back to it when it is activated again.
    if (TForm* form = GetParentForm(this); form && form != this)
        form->SetActiveControl(this);
    else
        ControlHooks::SetFocus(*this);
}

void TControl::SetHint(const std::string& hint)
{
    m_hint = hint;
    ControlHooks::ApplyHint(*this);
}

void TControl::SetShowHint(bool show)
{
    m_showHint = show;
    ControlHooks::ApplyHint(*this);
}

void TControl::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    ControlHooks::ApplyCursor(*this);
}

void TControl::SetFont(const std::string& name, int height, bool bold)
{
    m_font = TFont{name, height, bold};
    FontChanged();
}

const TFont* TControl::Font() const
{
    for (const TControl* control = this; control; control = control->Parent())
        if (control->m_font)
            return &*control->m_font;
    return nullptr;
}

// A control follows its parent's font until it has its own; the form owns
// its controls, directly or through a panel.
void TControl::FontChanged()
{
    ControlHooks::ApplyFont(*this);
    TForm* form = GetParentForm(this);
    if (!form)
        return;
    const TFont* font = Font();
    form->ForEachOwned([&](TComponent* component) {
        auto* control = dynamic_cast<TControl*>(component);
        if (control && control != this && control->Font() == font)
            ControlHooks::ApplyFont(*control);
    });
}

TForm* GetParentForm(TControl* control)
{
    while (control) {
        if (auto* form = dynamic_cast<TForm*>(control))
            return form;
        control = control->Parent();
    }
    return nullptr;
}

bool KeyUsedUp(const TKeyEvent& handler, TObject* sender, TKey key, TShiftState shift)
{
    if (!handler || key == vkNone)
        return false;
    CallHandler([&] { handler(sender, key, shift); });
    return key == vkNone;
}
