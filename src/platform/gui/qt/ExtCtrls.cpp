// TPanel as a small widget that the panel paints and that reports its
// presses; the picture behind a TImage.

#include "ExtCtrls.h"
#include "hooks/PanelHooks.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtCanvas.h"
#include "QtNative.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Both overrides reach the panel through the back link and do nothing for it once
// ControlHooks::DestroyHandle has cleared that link.
class QtPanel final : public QWidget, public QtBackLink {
public:
    QtPanel(TPanel* panel, QWidget* parent) : QWidget(parent), QtBackLink(panel) {}

    // The cast holds because the constructor accepts nothing but a TPanel for the link.
    TPanel* panel() const { return static_cast<TPanel*>(Control); }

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
            // QWidget's own handler ignores the press, so Qt offers it to the parent widget.
            QWidget::mousePressEvent(event);
            return;
        }
        event->accept();
        if (TPanel* p = panel()) {
            const QPoint at = event->position().toPoint();
            // For a press, Qt's buttons() already includes the button going down, so a plain left
            // press arrives with ssLeft set.
            p->DoMouseDown(button, ShiftOf(event->modifiers(), event->buttons()), at.x(), at.y());
        }
    }

    // The panel's colour is the widget's background too (ApplyColor), so
    // that its edge is made from it, as the children's backgrounds are.
    void paintEvent(QPaintEvent*) override
    {
        if (TPanel* p = panel()) {
            QPainter painter(this);
            QtCanvas canvas(this, painter, this);
            p->Paint(canvas);
        }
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
    // The starting colour is read from the palette the widget got by default; no palette is set
    // here.
    m_color = ColorOf(m_impl->widget->palette().color(QPalette::Window));
}

TPanel::~TPanel()
{
    // The components go while the panel's widget still exists. Deleting the widget first would
    // make Qt delete its child widgets, to which the child controls still point.
    DestroyComponents();
    DestroyHandle();
}

void PanelHooks::ApplyColor(TPanel& from)
{
    QtPanel* panel = TNative::impl(&from).widget;
    // Changes one role in a copy of the palette, so the other roles keep their colours.
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QtColorOf(from.Color()));
    panel->setPalette(pal);
    panel->update();
}

void PanelHooks::ApplyBevel(TPanel& panel)
{
    // No bevel state is kept in the widget; the repaint has the panel draw itself again through
    // Paint.
    TNative::impl(&panel).widget->update();
}

QIcon QtPicture(const TImage* image)
{
    // A null image gives an empty icon.
    return image ? TNative::impl(&image->Picture()).icon : QIcon();
}
