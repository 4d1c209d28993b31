#include "Label.h"

#include "Application.h"

#include <QFont>
#include <QPalette>

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TLabel::SetHint(const QString& hint)
{
    m_hint = hint;
    updateToolTip();
}

void TLabel::SetShowHint(bool show)
{
    m_showHint = show;
    updateToolTip();
}

void TLabel::updateToolTip()
{
    setToolTip(m_showHint ? m_hint : QString());
}

void TLabel::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (cursor == crDefault)
        unsetCursor();
    else
        setCursor(Screen->Cursor(cursor));
}

void TLabel::SetFontColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

QColor TLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel::SetFont(const QString& family, int pixelHeight, const QColor& color)
{
    QFont f(family);
    f.setPixelSize(pixelHeight);
    setFont(f);
    SetFontColor(color);
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    if (OnDblClick)
        CallHandler([this] { OnDblClick(this); });
}

void TLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (OnMouseEnter)
        CallHandler([this] { OnMouseEnter(this); });
}

void TLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (OnMouseLeave)
        CallHandler([this] { OnMouseLeave(this); });
}
