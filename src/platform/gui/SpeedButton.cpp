// The speed button's state, its look and its clicks, the same on every
// platform.

#include "SpeedButton.h"

#include "Application.h"
#include "Form.h"

#include <algorithm>
#include <vector>

namespace {

// The buttons that have a shortcut, in the order they were given one.
std::vector<TSpeedButton*>& withShortCut()
{
    static std::vector<TSpeedButton*> buttons;
    return buttons;
}

}  // namespace

TSpeedButtonContent PlaceSpeedButtonContent(const TRect& box, int glyphSide, TSize caption, bool down, int gap)
{
    const int glyph = std::max(glyphSide, 0);
    const int text = std::max(caption.Width, 0);
    gap = glyph > 0 && text > 0 ? gap : 0;
    // Held down, the content moves as if pushed into the screen.
    const int shift = down ? 1 : 0;
    const int left = box.Left + (box.Width() - (glyph + gap + text)) / 2 + shift;
    TSpeedButtonContent content;
    if (glyph > 0) {
        const int top = box.Top + (box.Height() - glyph) / 2 + shift;
        content.Glyph = {left, top, left + glyph, top + glyph};
    }
    if (text > 0) {
        const int x = left + glyph + gap;
        const int top = box.Top + (box.Height() - caption.Height) / 2 + shift;
        content.Caption = {x, top, x + text, top + caption.Height};
    }
    return content;
}

TSpeedButton::TSpeedButton(TWinControl* parent) : TGraphicControl(parent, TMouseUse::muPresses, 23, 22) {}

TSpeedButton::~TSpeedButton()
{
    std::erase(withShortCut(), this);
    DestroyHandle();
}

void TSpeedButton::SetCaption(const std::string& caption)
{
    m_caption = caption;
    TextChanged();
    Invalidate();
}

void TSpeedButton::SetGlyph(const std::string& resource)
{
    m_glyph.Load(resource);
    Invalidate();
}

void TSpeedButton::SetGlyphSize(int side)
{
    m_glyphSize = side;
    Invalidate();
}

void TSpeedButton::SetFlat(bool flat)
{
    m_flat = flat;
    Invalidate();
}

void TSpeedButton::SetShortCut(TKey key, TShiftState shift)
{
    m_shortCut = key;
    m_shortCutShift = shift;
    std::erase(withShortCut(), this);
    if (key != vkNone)
        withShortCut().push_back(this);
}

TButtonState TSpeedButton::State() const
{
    return Down() ? TButtonState::bsDown : m_hot ? TButtonState::bsHot : TButtonState::bsUp;
}

void TSpeedButton::Click()
{
    NotifyClick();
}

void TSpeedButton::NotifyClick()
{
    if (!OnClick || m_inClick || !FormTakesInput(GetParentForm(this)))
        return;
    m_inClick = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_inClick};
    CallHandler([this] { OnClick(this); });
}

TSpeedButton* TSpeedButton::ShortCutTarget(const TForm* form, TKey key, TShiftState shift)
{
    if (!form || key == vkNone || !FormTakesInput(form))
        return nullptr;
    for (TSpeedButton* button : withShortCut())
        if (button->m_shortCut == key && button->m_shortCutShift == shift && GetParentForm(button) == form
            && button->Visible())
            return button;
    return nullptr;
}

void TSpeedButton::ShowPressed(bool pressed)
{
    SetLook(m_shownPressed, pressed);
}

void TSpeedButton::SetLook(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    Invalidate();
}

// The face for the state, then glyph and caption as one centred pair.
void TSpeedButton::Paint(TCanvas& canvas)
{
    const TRect box = ClientRect();
    canvas.ButtonFace(box, State(), m_flat);
    const bool glyph = !m_glyph.Empty();
    const TSize text = m_caption.empty() ? TSize{} : canvas.TextExtent(m_caption);
    // The canvas paints in the screen's pixels.
    const TSpeedButtonContent at = PlaceSpeedButtonContent(box, glyph ? ScaleToScreen(m_glyphSize) : 0, text, Down(),
                                                           ScaleToScreen(SpeedButtonGlyphGap));
    if (glyph)
        canvas.Draw(at.Glyph, m_glyph);
    if (!m_caption.empty())
        canvas.TextRect(at.Caption, m_caption, TAlignment::taLeftJustify, TTextLayout::tlTop, WindowTextColor());
}

void TSpeedButton::MouseEnter()
{
    SetLook(m_hot, true);
}

void TSpeedButton::MouseLeave()
{
    SetLook(m_hot, false);
}

void TSpeedButton::MouseDown(TMouseButton button, int x, int y)
{
    if (button != TMouseButton::mbLeft)
        return;
    m_pressing = true;
    m_pressInside = Inside(x, y);
    Invalidate();
}

void TSpeedButton::MouseMove(int x, int y)
{
    if (m_pressing)
        SetLook(m_pressInside, Inside(x, y));
}

// A click is a release over the button after a press on it. The state is
// settled first: the click may close the window and take the button along.
void TSpeedButton::MouseUp(TMouseButton button, int x, int y)
{
    if (button != TMouseButton::mbLeft || !m_pressing)
        return;
    m_pressing = false;
    m_pressInside = false;
    Invalidate();
    if (Inside(x, y))
        Click();
}
