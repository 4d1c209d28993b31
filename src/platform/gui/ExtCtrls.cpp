#include "ExtCtrls.h"

#include "Application.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// A Windows-style etched edge: light on the top and left, shadow on the bottom
// and right for a raised edge, the other way round for a lowered one.
void drawEdge(QPainter& painter, const QRect& r, bool raised, const QColor& base)
{
    const QColor light = base.lighter(135);
    const QColor shadow = base.darker(160);
    const QColor& topLeft = raised ? light : shadow;
    const QColor& bottomRight = raised ? shadow : light;
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent), m_color(palette().color(QPalette::Window)) {}

void TPanel::SetColor(const QColor& color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    update();
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    m_bevelOuter = bevel;
    update();
}

void TPanel::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    switch (event->button()) {
    case Qt::LeftButton:
        button = TMouseButton::mbLeft;
        break;
    case Qt::RightButton:
        button = TMouseButton::mbRight;
        break;
    case Qt::MiddleButton:
        button = TMouseButton::mbMiddle;
        break;
    default:
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!OnMouseDown)
        return;

    TShiftState shift = 0;
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    const Qt::MouseButtons held = event->buttons();
    if (held & Qt::LeftButton)
        shift |= ssLeft;
    if (held & Qt::RightButton)
        shift |= ssRight;
    if (held & Qt::MiddleButton)
        shift |= ssMiddle;

    const QPoint at = event->position().toPoint();
    CallHandler([&] { OnMouseDown(this, button, shift, at.x(), at.y()); });
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    if (m_bevelOuter != TPanelBevel::bvNone)
        drawEdge(painter, rect().adjusted(0, 0, -1, -1), m_bevelOuter == TPanelBevel::bvRaised, m_color);
}

TBevel::TBevel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    update();
}

void TBevel::SetStyle(TBevelStyle style)
{
    m_style = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    // The colours follow whatever lies below, so the bevel suits any background.
    const QColor base = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                       : palette().color(QPalette::Window);
    const bool raised = m_style == TBevelStyle::bsRaised;
    const QColor light = base.lighter(135);
    const QColor shadow = base.darker(160);
    const QColor& first = raised ? light : shadow;
    const QColor& second = raised ? shadow : light;
    const QRect r = rect().adjusted(0, 0, -1, -1);

    QPainter painter(this);
    switch (m_shape) {
    case TBevelShape::bsBox:
        drawEdge(painter, r, raised, base);
        break;
    case TBevelShape::bsFrame:
        // Two nested edges of opposite sense read as an etched groove.
        drawEdge(painter, r.adjusted(0, 0, -1, -1), !raised, base);
        drawEdge(painter, r.adjusted(1, 1, 0, 0), raised, base);
        break;
    case TBevelShape::bsTopLine:
        painter.setPen(first);
        painter.drawLine(0, 0, r.right(), 0);
        painter.setPen(second);
        painter.drawLine(0, 1, r.right(), 1);
        break;
    case TBevelShape::bsBottomLine:
        painter.setPen(first);
        painter.drawLine(0, r.bottom() - 1, r.right(), r.bottom() - 1);
        painter.setPen(second);
        painter.drawLine(0, r.bottom(), r.right(), r.bottom());
        break;
    case TBevelShape::bsLeftLine:
        painter.setPen(first);
        painter.drawLine(0, 0, 0, r.bottom());
        painter.setPen(second);
        painter.drawLine(1, 0, 1, r.bottom());
        break;
    case TBevelShape::bsRightLine:
        painter.setPen(first);
        painter.drawLine(r.right() - 1, 0, r.right() - 1, r.bottom());
        painter.setPen(second);
        painter.drawLine(r.right(), 0, r.right(), r.bottom());
        break;
    }
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

bool TImage::LoadPicture(const QString& path)
{
    SetPicture(QIcon(path));
    return !m_picture.isNull();
}

void TImage::SetPicture(const QIcon& picture)
{
    m_picture = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    m_picture.paint(&painter, rect(), Qt::AlignCenter);
}
