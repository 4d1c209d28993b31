#include "SpeedButton.h"

#include "Application.h"

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            CallHandler([this] { OnClick(this); });
    });
}

void TSpeedButton::SetGlyph(const QIcon& glyph)
{
    setIcon(glyph);
}
