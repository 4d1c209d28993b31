#pragma once
// A text label: transparent, a font colour of its own, double-click and mouse
// enter/leave events, and presses that pass through to what lies below. Its
// caption keeps CR LF pairs, and shows each as one line break.

#include "GraphicControl.h"

#include <string>

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TWinControl* parent);
    ~TLabel() override;

    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_caption; }

    // Horizontal and vertical place of the text in the label; left and top
    // until set.
    void SetAlignment(TAlignment alignment);
    TAlignment Alignment() const { return m_alignment; }
    void SetLayout(TTextLayout layout);
    TTextLayout Layout() const { return m_layout; }

    // The desktop's colour for window text until set.
    void SetFontColor(TColor color);
    TColor FontColor() const { return m_fontColor; }

    TControlEvent OnDblClick;
    TControlEvent OnMouseEnter;
    TControlEvent OnMouseLeave;

    void Paint(TCanvas& canvas) override;
    std::string Text() const override { return m_caption; }
    void MouseEnter() override;
    void MouseLeave() override;
    void DblClick() override;

private:
    void Call(const TControlEvent& handler);

    std::string m_caption;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    TTextLayout m_layout = TTextLayout::tlTop;
    TColor m_fontColor;
};
