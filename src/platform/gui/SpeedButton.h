#pragma once
// A push button that never takes the keyboard focus, with a small picture
// (glyph) beside its caption, or the glyph alone when it has no caption. It
// keeps its state and paints itself here, once for every platform, over the
// face the desktop gives its own buttons.

#include "GraphicControl.h"

#include <string>

class TForm;

// Glyph and caption are drawn as one pair centred on the button, this many
// pixels apart.
inline constexpr int SpeedButtonGlyphGap = 4;

// Where a button's glyph and caption go; an empty rectangle for one it does
// not show.
struct TSpeedButtonContent {
    TRect Glyph;
    TRect Caption;
};
// The glyph (glyphSide 0 for none) and the caption (0 wide for none) as one
// pair centred in the box, gap apart (SpeedButtonGlyphGap on the screen's
// scale); the whole pair one pixel right and down while the button is held
// down.
TSpeedButtonContent PlaceSpeedButtonContent(const TRect& box, int glyphSide, TSize caption, bool down,
                                            int gap = SpeedButtonGlyphGap);

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TWinControl* parent);
    ~TSpeedButton() override;

    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_caption; }
    // A picture of the program's resources, named by its path there, such as
    // "open.svg"; drawn 16 pixels square unless SetGlyphSize says otherwise.
    void SetGlyph(const std::string& resource);
    const TPicture& Glyph() const { return m_glyph; }
    void SetGlyphSize(int side);
    int GlyphSize() const { return m_glyphSize; }
    // A flat button shows its edge only under the mouse.
    void SetFlat(bool flat);
    bool Flat() const { return m_flat; }
    // A key that clicks the button while its window is active, such as vkF1;
    // vkNone for none.
    void SetShortCut(TKey key, TShiftState shift = 0);
    TKey ShortCut() const { return m_shortCut; }
    TShiftState ShortCutShift() const { return m_shortCutShift; }

    // The mouse is over the button.
    bool Hot() const { return m_hot; }
    // The button shows held down: a press on it goes on with the mouse over
    // it, or a shortcut's press is being shown.
    bool Down() const { return (m_pressing && m_pressInside) || m_shownPressed; }
    TButtonState State() const;

    // Does what a click does.
    void Click();
    // The word that the button was clicked: runs OnClick, unless the
    // button's window takes no input now (a modal loop serves another), or
    // OnClick is running already and the click came from inside it.
    void NotifyClick();

    // The button of the form that the key clicks now: a button on the form,
    // showing, with that shortcut, while the form takes input. None
    // otherwise; the first made when several have the key.
    static TSpeedButton* ShortCutTarget(const TForm* form, TKey key, TShiftState shift);
    // Shows the button held down, or lets it up, without a click: for a
    // toolkit whose buttons show a shortcut's press before the click.
    void ShowPressed(bool pressed);

    TControlEvent OnClick;

    void Paint(TCanvas& canvas) override;
    std::string Text() const override { return m_caption; }
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
    void SetLook(bool& field, bool value);

    std::string m_caption;
    TPicture m_glyph;
    int m_glyphSize = 16;
    bool m_flat = false;
    TKey m_shortCut = vkNone;
    TShiftState m_shortCutShift = 0;
    bool m_hot = false;
    bool m_pressing = false;     // a left press began on the button and is not over
    bool m_pressInside = false;  // the mouse is over the button during that press
    bool m_shownPressed = false;
    bool m_inClick = false;
};
