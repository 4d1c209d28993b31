#pragma once
// A text label: transparent, a font colour of its own, double-click and mouse
// enter/leave events, and presses that pass through to what lies below. Its
// caption keeps CR LF pairs, and shows each as one line break.

#include "Controls.h"

#include <memory>
#include <string>

enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);
    ~TLabel() override;

    void SetCaption(const std::string& caption);
    const std::string& Caption() const;

    // Horizontal and vertical place of the text in the label; left and top
    // until set.
    void SetAlignment(TAlignment alignment);
    void SetLayout(TTextLayout layout);

    void SetFontColor(TColor color);
    TColor FontColor() const;

    TControlEvent OnDblClick;
    TControlEvent OnMouseEnter;
    TControlEvent OnMouseLeave;

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
