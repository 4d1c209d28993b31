// TListView over a QTreeWidget with one column, and an item delegate for the
// hot entry's underline and for a selection drawn only while focused.

#include "ListView.h"
#include "hooks/ListViewHooks.h"

#include "Application.h"
#include "ImageList.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QGuiApplication>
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
            list->DoHot(index.isValid() ? index.row() : -1);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QTreeWidget::mouseDoubleClickEvent(event);
        if (TListView* list = owner())
            list->DoDblClick();
    }

    bool viewportEvent(QEvent* event) override
    {
        if (TListView* list = owner(); list && event->type() == QEvent::Leave)
            list->DoHot(-1);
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
        if (TListView* list = owner();
            list && list->DoKeyDown(KeyOf(event->key()), ShiftOf(event->modifiers(), QGuiApplication::mouseButtons()))) {
            event->accept();
            return;
        }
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
                    list->DoSelectionChanged();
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

namespace {

QtListView* nativeList(const TListView& list)
{
    return TNative::impl(&list).widget;
}

}  // namespace

void ListViewHooks::ApplyColumn(TListView& list)
{
    nativeList(list)->setHeaderLabels({QtText(list.ColumnCaption())});
    nativeList(list)->header()->resizeSection(0, list.ScaleToScreen(list.ColumnWidth()));
}

// Each row takes its picture as it is added, drawn at the list's side.
void ListViewHooks::ApplyImages(TListView& list)
{
    if (const TImageList* images = list.SmallImages())
        nativeList(list)->setIconSize(QSize(images->ScreenWidth(), images->ScreenHeight()));
}

void ListViewHooks::ApplyColor(TListView& list)
{
    QPalette pal = nativeList(list)->palette();
    pal.setColor(QPalette::Base, QtColorOf(list.Color()));
    nativeList(list)->setPalette(pal);
}

void ListViewHooks::InsertRow(TListView& list, const TListItem& item)
{
    auto* row = new QTreeWidgetItem;
    row->setText(0, QtText(item.Caption()));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (list.SmallImages())
        row->setIcon(0, QtIcon(list.SmallImages(), item.ImageIndex()));
    nativeList(list)->addTopLevelItem(row);
}

void ListViewHooks::ApplyHot(TListView& list, int previous)
{
    QtListView* view = nativeList(list);
    for (const int row : {previous, list.HotIndex()}) {
        if (row >= 0)
            view->viewport()->update(view->visualRect(view->indexOfRow(row)));
    }
    if (list.HotIndex() >= 0)
        view->viewport()->setCursor(QtCursorOf(Screen->Cursor(crHandPoint)));
    else
        view->viewport()->unsetCursor();
}

bool ListViewHooks::RowSelected(const TListView& list, int index)
{
    return nativeList(list)->topLevelItem(index)->isSelected();
}

int ListViewHooks::FocusedRow(const TListView& list)
{
    const QModelIndex current = nativeList(list)->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListViewHooks::SelectRow(TListView& list, int index)
{
    if (index < 0)
        nativeList(list)->clearSelection();
    else
        nativeList(list)->setCurrentItem(nativeList(list)->topLevelItem(index));
}

void ListViewHooks::FocusRow(TListView& list, int index)
{
    QtListView* view = nativeList(list);
    view->selectionModel()->setCurrentIndex(view->indexOfRow(index), QItemSelectionModel::NoUpdate);
    view->viewport()->update();
}

QTreeWidget* QtNative(const TListView* list)
{
    return list ? TNative::impl(list).widget : nullptr;
}
