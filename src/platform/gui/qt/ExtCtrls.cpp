// TPanel as a small painted widget; the picture behind a TImage.

#include "ExtCtrls.h"
#include "hooks/PanelHooks.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtCanvas.h"
#include "QtNative.h"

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

class QtPanel final : public QWidget, public QtBackLink {
public:
    QtPanel(TPanel* panel, QWidget* parent)
        : QWidget(parent), QtBackLink(panel), Color(palette().color(QPalette::Window))
    {
    }

    QColor Color;
    TPanelBevel BevelOuter = TPanelBevel::bvNone;

protected:
    void mousePressEvent(QMouseEvent* event) override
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
        auto* panel = static_cast<TPanel*>(Control);
        if (!panel || !panel->OnMouseDown)
            return;
        const TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
        const QPoint at = event->position().toPoint();
        CallHandler([&] { panel->OnMouseDown(panel, button, shift, at.x(), at.y()); });
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color);
        if (BevelOuter != TPanelBevel::bvNone)
            drawEdge(painter, rect().adjusted(0, 0, -1, -1), BevelOuter == TPanelBevel::bvRaised, Color);
    }
};

}  // namespace

struct TPanel::Impl {
    QtPanel* widget = nullptr;
};

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtPanel(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
    m_color = ColorOf(m_impl->widget->Color);
}

TPanel::~TPanel()
{
    DestroyComponents();
    DestroyHandle();
}

void PanelHooks::ApplyColor(TPanel& from)
{
    QtPanel* panel = TNative::impl(&from).widget;
    panel->Color = QtColorOf(from.Color());
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, panel->Color);
    panel->setPalette(pal);
    panel->update();
}

void PanelHooks::ApplyBevel(TPanel& panel)
{
    TNative::impl(&panel).widget->BevelOuter = panel.BevelOuter();
    TNative::impl(&panel).widget->update();
}

QIcon QtPicture(const TImage* image)
{
    return image ? TNative::impl(&image->Picture()).icon : QIcon();
}
