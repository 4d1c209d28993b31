#pragma once
// The plain building blocks of a window's look: a panel (a filled area that
// holds other controls and reports mouse presses), a bevel (an etched line or
// frame) and an image (a picture fitted into its box).

#include "Controls.h"

#include <memory>
#include <string>

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent);
    ~TPanel() override;

    void SetColor(TColor color);
    TColor Color() const;
    // The one-pixel edge drawn just inside the panel's border.
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelOuter() const;

    // Called for a press of the left, right or middle button on the panel
    // itself or on a child that lets the press through (labels, images).
    TMouseEvent OnMouseDown;

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum class TBevelStyle { bsLowered, bsRaised };

// Pure decoration: it takes no mouse input, so presses reach what lies below.
// Its colours follow its parent's background.
class TBevel : public TControl {
public:
    explicit TBevel(TWinControl* parent);
    ~TBevel() override;

    void SetShape(TBevelShape shape);
    TBevelShape Shape() const;
    void SetStyle(TBevelStyle style);
    TBevelStyle Style() const;

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A picture drawn centred in the control and scaled down to fit, keeping its
// proportions; vector pictures are drawn sharp at any screen scale. Presses
// pass through to what lies below.
class TImage : public TControl {
public:
    explicit TImage(TWinControl* parent);
    ~TImage() override;

    // Takes a picture of the program's resources, named by its path there,
    // such as "quorvel.svg". Returns whether a picture was found there.
    bool LoadPicture(const std::string& resource);

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
