// The label: its text and the mouse's events, the same on every platform.

#include "Label.h"

#include "Application.h"

// The desktop's text colour is read once, here; afterwards only SetFontColor changes it.
TLabel::TLabel(TWinControl* parent)
    : TGraphicControl(parent, TMouseUse::muPassPresses, 65, 17), m_fontColor(WindowTextColor())
{
}

TLabel::~TLabel()
{
    // Done while the caption and the overrides still exist: after this body, a virtual call would
    // no longer reach TLabel.
    DestroyHandle();
}

void TLabel::SetCaption(const std::string& caption)
{
    // Stored before the two calls, since Text() and Paint() read it.
    m_caption = caption;
    TextChanged();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout layout)
{
    m_layout = layout;
    Invalidate();
}

void TLabel::SetFontColor(TColor color)
{
    m_fontColor = color;
    Invalidate();
}

void TLabel::Paint(TCanvas& canvas)
{
    if (!m_caption.empty())
        canvas.TextRect(ClientRect(), m_caption, m_alignment, m_layout, m_fontColor);
}

void TLabel::Call(const TControlEvent& handler)
{
    // Calling an empty std::function throws, so an event without a handler is skipped.
    if (handler)
        CallHandler([&] { handler(this); });
}

void TLabel::MouseEnter()
{
    Call(OnMouseEnter);
}

void TLabel::MouseLeave()
{
    Call(OnMouseLeave);
}

void TLabel::DblClick()
{
    Call(OnDblClick);
}
