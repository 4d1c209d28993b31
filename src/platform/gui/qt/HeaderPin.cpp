/*
 * Keeps a control as a square over the right end of a list's header. Pin creates a filter object
 * that listens to the list and its header and sets the control's geometry afresh on each relevant
 * event.
 */
#include "HeaderPin.h"
#include "hooks/HeaderPinHooks.h"

#include "ListView.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

namespace {

// Re-places the control whenever the header or the list changes size or
// place; the header's height is only known once the list has laid itself out.
class HeaderPin final : public QObject {
public:
    // Being a child of the control, the filter is deleted with it; the list may go first, hence
    // the QPointer.
    HeaderPin(QWidget* control, QTreeView* list) : QObject(control), m_control(control), m_list(list)
    {
        list->installEventFilter(this);
        list->header()->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
            place();
            break;
        default:
            break;
        }
        // The base returns false, so the watched widget still gets its event.
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget* parent = m_control->parentWidget();
        // mapTo needs an ancestor as its target, so the list must lie inside the control's parent.
        if (!m_list || !parent || !parent->isAncestorOf(m_list))
            return;
        QHeaderView* header = m_list->header();
        const int side = header->height();
        if (header->isHidden() || side <= 0)
            return;
        const QPoint headerTop = header->mapTo(parent, QPoint(0, 0));
        // A list at x 10, 300 wide with a frame of 1, gives 309; under a header 24 high the
        // control starts at 285 less HeaderPinMargin.
        const int innerRight = m_list->mapTo(parent, QPoint(m_list->width() - m_list->frameWidth(), 0)).x();
        m_control->setGeometry(innerRight - HeaderPinMargin - side, headerTop.y(), side, side);
        m_control->raise();
    }

    QWidget* m_control;
    QPointer<QTreeView> m_list;
};

}  // namespace

void HeaderPinHooks::Pin(TControl& control, TListView& list)
{
    QWidget* widget = QtNative(&control);
    QTreeWidget* tree = QtNative(&list);
    if (widget && tree)
        new HeaderPin(widget, tree);
}
