#include "Controls.h"

#include "Application.h"
#include "Form.h"
#include "hooks/ControlHooks.h"
#include "hooks/ScreenHooks.h"

#include <cmath>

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

void TControl::DestroyHandle()
{
    ControlHooks::DestroyHandle(*this);
}

void TControl::SetName(const std::string& name)
{
    TComponent::SetName(name);
    ControlHooks::ApplyName(*this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Each value scaled on its own, so that the place and the size on the
    // screen are each the layout's value scaled and rounded.
    const int screenLeft = ScaleToScreen(left);
    const int screenTop = ScaleToScreen(top);
    ControlHooks::ApplyBounds(
        *this, TRect{screenLeft, screenTop, screenLeft + ScaleToScreen(width), screenTop + ScaleToScreen(height)});
}

// A move keeps the size as it is on the screen: a size read back in the
// layout's pixels and scaled again need not be the same.
void TControl::SetLeft(int left)
{
    const TRect bounds = ScreenBounds();
    const int screenLeft = ScaleToScreen(left);
    ControlHooks::ApplyBounds(*this, TRect{screenLeft, bounds.Top, screenLeft + bounds.Width(), bounds.Bottom});
}

void TControl::SetTop(int top)
{
    const TRect bounds = ScreenBounds();
    const int screenTop = ScaleToScreen(top);
    ControlHooks::ApplyBounds(*this, TRect{bounds.Left, screenTop, bounds.Right, screenTop + bounds.Height()});
}

int TControl::Left() const
{
    return ScaleFromScreen(ScreenBounds().Left);
}

int TControl::Top() const
{
    return ScaleFromScreen(ScreenBounds().Top);
}

int TControl::Width() const
{
    return ScaleFromScreen(ScreenBounds().Width());
}

int TControl::Height() const
{
    return ScaleFromScreen(ScreenBounds().Height());
}

TRect TControl::ScreenBounds() const
{
    return ControlHooks::Bounds(*this);
}

void TControl::GetPreferredSize(int& width, int& height) const
{
    // Rounded up: a control given this size shows all of its content.
    const TSize size = ControlHooks::PreferredSize(*this);
    const int ppi = PixelsPerInch();
    width = (size.Width * 96 + ppi - 1) / ppi;
    height = (size.Height * 96 + ppi - 1) / ppi;
}

int TControl::PixelsPerInch() const
{
    const TForm* form = GetParentForm(const_cast<TControl*>(this));
    return form ? form->PixelsPerInch() : 96;
}

int TControl::ScaleToScreen(int pixels) const
{
    return ScaleByDensity(pixels, PixelsPerInch());
}

int TControl::ScaleFromScreen(int pixels) const
{
    return static_cast<int>(std::lround(pixels * (96.0 / PixelsPerInch())));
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

void TControl::SetAccessibleName(const std::string& name)
{
    m_accessibleName = name;
    AccessibleNameChanged();
}

void TControl::AccessibleNameChanged()
{
    ControlHooks::ApplyAccessibleName(*this);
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

TFont TControl::ScreenFont() const
{
    // Rounded down: text is measured in whole pixels per character, so a
    // font scaled up to the next pixel can be wider than its control, which
    // was made to fit the text at 96.
    TFont font = Font() ? *Font() : TFont{};
    font.Height = font.Height * PixelsPerInch() / 96;
    return font;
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
