#include "ListView.h"

#include "Application.h"
#include "ImageList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Draws the hot entry underlined, and the selection only while the list has
// the focus.
class TListViewDelegate final : public QStyledItemDelegate {
public:
    explicit TListViewDelegate(TListView* view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_view->hasFocus())
            option->state &= ~QStyle::State_Selected;
        const TListItem* hot = m_view->HotItem();
        if (hot && m_view->indexFromItem(hot) == index)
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
    TListView* m_view;
};

}  // namespace

TListItem::TListItem(const QString& caption, int imageIndex, const QStringList& subItems)
    : m_imageIndex(imageIndex), m_subItems(subItems)
{
    setText(0, caption);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TListView::TListView(QWidget* parent) : QTreeWidget(parent)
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
    setItemDelegate(new TListViewDelegate(this));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                selectionChangedBy(selected, deselected);
            });
}

void TListView::SetColumn(const QString& caption, int width)
{
    setHeaderLabels({caption});
    header()->resizeSection(0, width);
}

TListItem* TListView::AddItem(const QString& caption, int imageIndex, const QStringList& subItems)
{
    auto* item = new TListItem(caption, imageIndex, subItems);
    if (m_images)
        item->setIcon(0, m_images->Icon(imageIndex));
    addTopLevelItem(item);
    return item;
}

TListItem* TListView::Item(int index) const
{
    return static_cast<TListItem*>(topLevelItem(index));
}

int TListView::ItemIndex() const
{
    for (int i = 0; i < Count(); ++i) {
        if (topLevelItem(i)->isSelected())
            return i;
    }
    return -1;
}

void TListView::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        clearSelection();
        return;
    }
    setCurrentItem(topLevelItem(index));
}

TListItem* TListView::Selected() const
{
    const int index = ItemIndex();
    return index < 0 ? nullptr : Item(index);
}

TListItem* TListView::ItemFocused() const
{
    return static_cast<TListItem*>(currentItem());
}

void TListView::SetItemFocused(TListItem* item)
{
    selectionModel()->setCurrentIndex(item ? indexFromItem(item) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    viewport()->update();
}

TListItem* TListView::HotItem() const
{
    return m_hot.isValid() ? static_cast<TListItem*>(itemFromIndex(m_hot)) : nullptr;
}

void TListView::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

void TListView::selectionChangedBy(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!OnSelectItem)
        return;
    // Losses first, then gains, as one click reports them.
    for (const QModelIndex& index : deselected.indexes()) {
        auto* item = static_cast<TListItem*>(itemFromIndex(index));
        CallHandler([&] { OnSelectItem(this, item, false); });
    }
    // A handler may have taken the focus away from the entry just clicked; as
    // in a list that moves the focus after the selection, the newly selected
    // entry holds it.
    if (!selected.isEmpty() && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(selected.indexes().first(), QItemSelectionModel::NoUpdate);
    for (const QModelIndex& index : selected.indexes()) {
        auto* item = static_cast<TListItem*>(itemFromIndex(index));
        CallHandler([&] { OnSelectItem(this, item, true); });
    }
}

void TListView::setHot(const QModelIndex& index)
{
    if (QModelIndex(m_hot) == index)
        return;
    if (m_hot.isValid())
        viewport()->update(visualRect(m_hot));
    m_hot = index;
    if (m_hot.isValid()) {
        viewport()->update(visualRect(m_hot));
        viewport()->setCursor(Screen->Cursor(crHandPoint));
    } else {
        viewport()->unsetCursor();
    }
}

void TListView::mousePressEvent(QMouseEvent* event)
{
    // A press on empty space leaves no entry selected.
    if (!indexAt(event->position().toPoint()).isValid())
        clearSelection();
    QTreeWidget::mousePressEvent(event);
}

void TListView::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    setHot(indexAt(event->position().toPoint()));
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        CallHandler([this] { OnDblClick(this); });
}

bool TListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        setHot(QModelIndex());
    return QTreeWidget::viewportEvent(event);
}

void TListView::focusInEvent(QFocusEvent* event)
{
    // Taking the focus marks no entry; the keys or the mouse do that.
    const bool hadCurrent = currentIndex().isValid();
    QTreeWidget::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void TListView::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}
