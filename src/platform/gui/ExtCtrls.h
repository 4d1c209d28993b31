#pragma once
// The plain building blocks of a window's look: a panel (a filled area that
// holds other controls and reports mouse presses), a bevel (an etched line or
// frame) and an image (a picture fitted into its box).

#include "Controls.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <functional>

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The keys and mouse buttons held down when a mouse event happened.
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};
using TShiftState = unsigned;

// Sender, the button pressed, the shift state, and the place in the control's
// own coordinates.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public QWidget {
public:
    explicit TPanel(QWidget* parent);

    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }
    // The one-pixel edge drawn just inside the panel's border.
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return m_bevelOuter; }

    // Called for a press of the left, right or middle button on the panel
    // itself or on a child that lets the press through (labels, images).
    TMouseEvent OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    TPanelBevel m_bevelOuter = TPanelBevel::bvNone;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum class TBevelStyle { bsLowered, bsRaised };

// Pure decoration: it takes no mouse input, so presses reach what lies below.
class TBevel : public QWidget {
public:
    explicit TBevel(QWidget* parent);

    void SetShape(TBevelShape shape);
    TBevelShape Shape() const { return m_shape; }
    void SetStyle(TBevelStyle style);
    TBevelStyle Style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape m_shape = TBevelShape::bsBox;
    TBevelStyle m_style = TBevelStyle::bsLowered;
};

// A picture drawn centred in the control and scaled down to fit, keeping its
// proportions. Vector pictures are drawn sharp at any screen scale.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    // Takes the picture at a path or resource path, such as ":/about/icon.svg".
    // Returns whether a picture was found there.
    bool LoadPicture(const QString& path);
    void SetPicture(const QIcon& picture);
    QIcon Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_picture;
};
