#pragma once
// The plain building blocks of a window's look: a panel (a filled area that
// holds other controls and reports mouse presses), a bevel (an etched line or
// frame) and an image (a picture fitted into its box).

#include "Controls.h"
#include "GraphicControl.h"

#include <memory>
#include <string>

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent);
    ~TPanel() override;

    void SetColor(TColor color);
    TColor Color() const { return m_color; }
    // The one-pixel edge drawn just inside the panel's border.
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return m_bevelOuter; }

    // Called for a press of the left, right or middle button on the panel
    // itself or on a child that lets the press through (labels, images).
    TMouseEvent OnMouseDown;

    // Paints the whole panel in its own coordinates: its colour, and the
    // edge BevelOuter asks for. The native window calls it for each paint,
    // with a canvas whose edge colours are the toolkit's own.
    void Paint(TCanvas& canvas);

    // --- What the user did, as the toolkit reports it ---
    // A press of the left, right or middle button at the place, in the
    // panel's own coordinates: OnMouseDown sees it. The toolkit reports
    // only these three buttons, each press once, the second press of a
    // double-click as a press too.
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    TColor m_color;
    TPanelBevel m_bevelOuter = TPanelBevel::bvNone;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum class TBevelStyle { bsLowered, bsRaised };

// Pure decoration: it takes no mouse input, so presses reach what lies below.
// Its colours follow its parent's background.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TWinControl* parent);
    ~TBevel() override;

    void SetShape(TBevelShape shape);
    TBevelShape Shape() const { return m_shape; }
    void SetStyle(TBevelStyle style);
    TBevelStyle Style() const { return m_style; }

    void Paint(TCanvas& canvas) override;

private:
    TBevelShape m_shape = TBevelShape::bsBox;
    TBevelStyle m_style = TBevelStyle::bsLowered;
};

// Draws a bevel's lines in the box: a lowered edge dark at the top and left,
// a raised one light there.
void PaintBevel(TCanvas& canvas, const TRect& box, TBevelShape shape, TBevelStyle style);

// A picture drawn centred in the control and scaled to fit, keeping its
// proportions; vector pictures are drawn sharp at any screen scale. Presses
// pass through to what lies below.
class TImage : public TGraphicControl {
public:
    explicit TImage(TWinControl* parent);
    ~TImage() override;

    // Takes a picture of the program's resources, named by its path there,
    // such as "quorvel.svg". Returns whether a picture was found there.
    bool LoadPicture(const std::string& resource);
    const TPicture& Picture() const { return m_picture; }

    void Paint(TCanvas& canvas) override;

private:
    TPicture m_picture;
};

// Where a picture of the size goes in the box: as large as fits with its
// proportions kept, centred.
TRect FitPicture(TSize picture, const TRect& box);
