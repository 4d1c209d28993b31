// TListView over a QTreeWidget with one column, and an item delegate for the
// hot entry's underline and for a selection drawn only while focused.

#include "ListView.h"

#include "Application.h"
#include "ImageList.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

class QtListView final : public QTreeWidget, public QtBackLink {
public:
    QtListView(TListView* list, QWidget* parent);

    // The tree's index of an entry's row; -1 gives an invalid index.
    QModelIndex indexOfRow(int row) const { return row >= 0 ? model()->index(row, 0) : QModelIndex(); }
    TListView* owner() const { return static_cast<TListView*>(Control); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on empty space leaves no entry selected.
        if (!indexAt(event->position().toPoint()).isValid())
            clearSelection();
        QTreeWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        QTreeWidget::mouseMoveEvent(event);
        if (TListView* list = owner()) {
            const QModelIndex index = indexAt(event->position().toPoint());
            list->NotifyHot(index.isValid() ? index.row() : -1);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QTreeWidget::mouseDoubleClickEvent(event);
        if (TListView* list = owner())
            list->NotifyDblClick();
    }

    bool viewportEvent(QEvent* event) override
    {
        if (TListView* list = owner(); list && event->type() == QEvent::Leave)
            list->NotifyHot(-1);
        return QTreeWidget::viewportEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // Taking the focus marks no entry; the keys or the mouse do that.
        const bool hadCurrent = currentIndex().isValid();
        QTreeWidget::focusInEvent(event);
        if (!hadCurrent && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        viewport()->update();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (TListView* list = owner(); list && KeyUsedUp(list->OnKeyDown, list, event))
            return;
        // The tree would put the current entry's caption on the clipboard
        // (Ctrl+C, Ctrl+Insert): a list of the layer writes nothing there by
        // itself, as the system's list view does not.
        if (event->matches(QKeySequence::Copy)) {
            event->accept();
            return;
        }
        const QModelIndex before = currentIndex();
        // With no entry marked yet, the tree would take End to the first
        // entry as it does every other move.
        if (!before.isValid() && event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier
            && topLevelItemCount() > 0) {
            setCurrentItem(topLevelItem(topLevelItemCount() - 1));
            window()->setAttribute(Qt::WA_KeyboardFocusChange);
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
        // Some styles draw a focus frame only once the keyboard has moved the
        // focus in the window; moving through the list by keys is such a move.
        if (currentIndex() != before && currentIndex().isValid()) {
            window()->setAttribute(Qt::WA_KeyboardFocusChange);
            viewport()->update();
        }
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusOutEvent(event);
        viewport()->update();
    }

};

// Draws the hot entry underlined, and the selection only while the list has
// the focus.
class QtListViewDelegate final : public QStyledItemDelegate {
public:
    explicit QtListViewDelegate(QtListView* view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_view->hasFocus())
            option->state &= ~QStyle::State_Selected;
        if (const TListView* list = m_view->owner(); list && list->HotItem() && list->HotItem()->Index() == index.row())
            option->font.setUnderline(true);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows as tight as the pictures allow, like the report view's rows.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(m_view->iconSize().height(), option.fontMetrics.height()) + 1);
        return size;
    }

private:
    QtListView* m_view;
};

QtListView::QtListView(TListView* list, QWidget* parent) : QTreeWidget(parent), QtBackLink(list)
{
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setMouseTracking(true);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    setItemDelegate(new QtListViewDelegate(this));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                if (TListView* list = owner())
                    list->NotifySelectionChanged();
            });
}

}  // namespace

struct TListView::Impl {
    QtListView* widget = nullptr;
};

TListView::TListView(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtListView(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
}

TListView::~TListView()
{
    DestroyHandle();
}

void TListView::ApplyColumn()
{
    m_impl->widget->setHeaderLabels({QtText(m_columnCaption)});
    m_impl->widget->header()->resizeSection(0, m_columnWidth);
}

// Each row takes its picture as it is added.
void TListView::ApplyImages() {}

void TListView::ApplyColor()
{
    QPalette pal = m_impl->widget->palette();
    pal.setColor(QPalette::Base, QtColorOf(m_color));
    m_impl->widget->setPalette(pal);
}

void TListView::InsertRow(const TListItem& item)
{
    auto* row = new QTreeWidgetItem;
    row->setText(0, QtText(item.Caption()));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (m_images)
        row->setIcon(0, QtIcon(m_images, item.ImageIndex()));
    m_impl->widget->addTopLevelItem(row);
}

void TListView::ApplyHot(int previous)
{
    QtListView* view = m_impl->widget;
    for (const int row : {previous, m_hot}) {
        if (row >= 0)
            view->viewport()->update(view->visualRect(view->indexOfRow(row)));
    }
    if (m_hot >= 0)
        view->viewport()->setCursor(QtCursorOf(Screen->Cursor(crHandPoint)));
    else
        view->viewport()->unsetCursor();
}

bool TListView::RowSelected(int index) const
{
    return m_impl->widget->topLevelItem(index)->isSelected();
}

int TListView::FocusedRow() const
{
    const QModelIndex current = m_impl->widget->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TListView::SelectRow(int index)
{
    if (index < 0)
        m_impl->widget->clearSelection();
    else
        m_impl->widget->setCurrentItem(m_impl->widget->topLevelItem(index));
}

void TListView::FocusRow(int index)
{
    QtListView* view = m_impl->widget;
    view->selectionModel()->setCurrentIndex(view->indexOfRow(index), QItemSelectionModel::NoUpdate);
    view->viewport()->update();
}

QTreeWidget* QtNative(const TListView* list)
{
    return list ? TNative::impl(list).widget : nullptr;
}
