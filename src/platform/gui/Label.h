#pragma once
// A text label with a tag, its own hint switch, a cursor from the screen's
// cursor table, a font colour, and double-click and mouse enter/leave events.

#include "Controls.h"

#include <QColor>
#include <QLabel>

class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent);

    int Tag = 0;

    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }

    // The hint appears as a tool tip only while ShowHint is on and it is not empty.
    void SetHint(const QString& hint);
    QString Hint() const { return m_hint; }
    void SetShowHint(bool show);
    bool ShowHint() const { return m_showHint; }

    void SetCursor(TCursor cursor);
    TCursor Cursor() const { return m_cursor; }

    void SetFontColor(const QColor& color);
    QColor FontColor() const;
    void SetFont(const QString& family, int pixelHeight, const QColor& color);

    TControlEvent OnDblClick;
    TControlEvent OnMouseEnter;
    TControlEvent OnMouseLeave;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateToolTip();

    QString m_hint;
    bool m_showHint = false;
    TCursor m_cursor = crDefault;
};
