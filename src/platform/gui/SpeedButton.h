#pragma once
// A push button that never takes the keyboard focus, with a small picture
// (glyph) beside its caption.

#include "Controls.h"

#include <QIcon>
#include <QToolButton>

class TSpeedButton : public QToolButton {
public:
    explicit TSpeedButton(QWidget* parent);

    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }
    void SetGlyph(const QIcon& glyph);
    void SetHint(const QString& hint) { setToolTip(hint); }

    TControlEvent OnClick;
};
