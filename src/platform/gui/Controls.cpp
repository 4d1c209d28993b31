#include "Controls.h"

#include "Application.h"
#include "Form.h"

namespace {
TScreen theScreen;
}

TScreen* const Screen = &theScreen;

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

void TControl::SetHint(const std::string& hint)
{
    m_hint = hint;
    ApplyHint();
}

void TControl::SetShowHint(bool show)
{
    m_showHint = show;
    ApplyHint();
}

void TControl::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    ApplyCursor();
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
