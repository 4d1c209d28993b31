#pragma once
// A push button that never takes the keyboard focus, with a small picture
// (glyph) beside its caption, or the glyph alone when it has no caption.

#include "Controls.h"

#include <memory>
#include <string>

// Glyph and caption are drawn as one pair centred on the button, this many
// pixels apart.
inline constexpr int SpeedButtonGlyphGap = 4;

class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TWinControl* parent);
    ~TSpeedButton() override;

    void SetCaption(const std::string& caption);
    const std::string& Caption() const;
    // A picture of the program's resources, named by its path there, such as
    // "open.svg"; drawn 16 pixels square unless SetGlyphSize says otherwise.
    void SetGlyph(const std::string& resource);
    void SetGlyphSize(int side);
    // A flat button shows its edge only under the mouse.
    void SetFlat(bool flat);
    // A key that clicks the button while its window is active, such as vkF1.
    void SetShortCut(TKey key, TShiftState shift = 0);

    // Does what a click does.
    void Click();
    // The backend's word that the button was clicked: runs OnClick, unless
    // the button's window takes no input now (a modal loop serves another),
    // or OnClick is running already and the click came from inside it.
    void NotifyClick();

    TControlEvent OnClick;

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_inClick = false;
};
