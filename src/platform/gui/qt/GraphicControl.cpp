// The one widget of every control that paints itself: its paint event
// hands a canvas over a QPainter to the control, and its mouse events go to
// the control as the control's mouse use asks.

#include "GraphicControl.h"
#include "hooks/GraphicControlHooks.h"
#include "hooks/ScreenHooks.h"

#include "Label.h"
#include "SpeedButton.h"
#include "QtBackend.h"
#include "QtCanvas.h"
#include "QtNative.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

class QtGraphicControl final : public QtGraphicWidget, public QtBackLink {
public:
    QtGraphicControl(TGraphicControl* control, QWidget* parent) : QtGraphicWidget(parent), QtBackLink(control)
    {
        if (control->MouseUse() == TMouseUse::muNone)
            setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    TGraphicControl* control() const { return static_cast<TGraphicControl*>(Control); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (TGraphicControl* c = control()) {
            QPainter painter(this);
            QtCanvas canvas(this, painter);
            c->Paint(canvas);
        }
    }

    void enterEvent(QEnterEvent* event) override
    {
        QWidget::enterEvent(event);
        if (TGraphicControl* c = control())
            c->MouseEnter();
    }

    void leaveEvent(QEvent* event) override
    {
        QWidget::leaveEvent(event);
        if (TGraphicControl* c = control())
            c->MouseLeave();
    }

    // A control that passes presses on leaves them unaccepted, so that Qt
    // hands them to the parent at the parent's place.
    bool takesPresses(QMouseEvent* event) const
    {
        return control() && control()->MouseUse() == TMouseUse::muPresses && event->button() == Qt::LeftButton;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!takesPresses(event)) {
            QWidget::mousePressEvent(event);
            return;
        }
        event->accept();
        const QPoint at = event->position().toPoint();
        control()->MouseDown(TMouseButton::mbLeft, at.x(), at.y());
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!control() || control()->MouseUse() != TMouseUse::muPresses) {
            QWidget::mouseMoveEvent(event);
            return;
        }
        const QPoint at = event->position().toPoint();
        control()->MouseMove(at.x(), at.y());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!takesPresses(event)) {
            QWidget::mouseReleaseEvent(event);
            return;
        }
        const QPoint at = event->position().toPoint();
        control()->MouseUp(TMouseButton::mbLeft, at.x(), at.y());
    }

    // The second press of a double-click is a press as well, as it is for
    // the desktop's own labels and buttons.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QWidget::mouseDoubleClickEvent(event);
        if (TGraphicControl* c = control(); c && c->MouseUse() == TMouseUse::muPassPresses)
            c->DblClick();
    }
};

}  // namespace

TGraphicControl::TGraphicControl(TWinControl* parent, TMouseUse mouseUse, int, int)
    : TControl(parent, parent), m_mouseUse(mouseUse)
{
    // The widget keeps Qt's own first size; the program places every
    // control anyway.
    TNative::attach(this, new QtGraphicControl(this, TNative::widget(parent)));
}

TGraphicControl::~TGraphicControl()
{
    DestroyHandle();
}

void GraphicControlHooks::Invalidate(TGraphicControl& control)
{
    if (QWidget* widget = TNative::widget(&control))
        widget->update();
}

void GraphicControlHooks::TextChanged(TGraphicControl& control)
{
    if (QWidget* widget = TNative::widget(&control)) {
        widget->updateGeometry();
        widget->setAccessibleName(QtText(control.AccessibleText()));
    }
}

QString QtGraphicWidget::text() const
{
    const auto* control = dynamic_cast<const TGraphicControl*>(QtControlOf(this));
    return control ? QtText(control->Text()) : QString();
}

QSize QtGraphicWidget::sizeHint() const
{
    const QString shown = text();
    return shown.isEmpty() ? QSize(0, 0) : QtTextExtent(this, shown);
}

QtGraphicWidget* QtNative(const TLabel* label)
{
    return static_cast<QtGraphicWidget*>(TNative::widget(label));
}

QtGraphicWidget* QtNative(const TSpeedButton* button)
{
    return static_cast<QtGraphicWidget*>(TNative::widget(button));
}

TColor ScreenHooks::WindowTextColor()
{
    return ColorOf(QGuiApplication::palette().color(QPalette::WindowText));
}
