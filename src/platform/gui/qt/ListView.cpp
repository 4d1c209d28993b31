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

// A row of the tree that knows the entry it shows.
class QtListItem final : public QTreeWidgetItem {
public:
    explicit QtListItem(TListItem* item) : Item(item) {}
    TListItem* const Item;
};

class QtListView final : public QTreeWidget, public QtBackLink {
public:
    QtListView(TListView* list, QWidget* parent);

    TListItem* entryOf(const QModelIndex& index) const
    {
        auto* row = static_cast<QtListItem*>(itemFromIndex(index));
        return row ? row->Item : nullptr;
    }
    TListItem* entryOf(QTreeWidgetItem* row) const { return row ? static_cast<QtListItem*>(row)->Item : nullptr; }
    QModelIndex hotIndex() const { return m_hot; }
    QModelIndex indexOfRow(QTreeWidgetItem* row) const { return indexFromItem(row); }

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
        setHot(indexAt(event->position().toPoint()));
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QTreeWidget::mouseDoubleClickEvent(event);
        if (TListView* list = owner(); list && list->OnDblClick)
            CallHandler([list] { list->OnDblClick(list); });
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::Leave)
            setHot(QModelIndex());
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

private:
    TListView* owner() const { return static_cast<TListView*>(Control); }
    void setHot(const QModelIndex& index);
    void selectionChangedBy(const QItemSelection& selected, const QItemSelection& deselected);

    QPersistentModelIndex m_hot;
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
        if (m_view->hotIndex().isValid() && m_view->hotIndex() == index)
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
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                selectionChangedBy(selected, deselected);
            });
}

void QtListView::selectionChangedBy(const QItemSelection& selected, const QItemSelection& deselected)
{
    TListView* list = owner();
    if (!list || !list->OnSelectItem)
        return;
    // Losses first, then gains, as one click reports them.
    for (const QModelIndex& index : deselected.indexes()) {
        TListItem* item = entryOf(index);
        CallHandler([&] { list->OnSelectItem(list, item, false); });
    }
    // A handler may have taken the focus away from the entry just clicked; as
    // in a list that moves the focus after the selection, the newly selected
    // entry holds it.
    if (!selected.isEmpty() && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(selected.indexes().first(), QItemSelectionModel::NoUpdate);
    for (const QModelIndex& index : selected.indexes()) {
        TListItem* item = entryOf(index);
        CallHandler([&] { list->OnSelectItem(list, item, true); });
    }
}

void QtListView::setHot(const QModelIndex& index)
{
    if (QModelIndex(m_hot) == index)
        return;
    if (m_hot.isValid())
        viewport()->update(visualRect(m_hot));
    m_hot = index;
    if (m_hot.isValid()) {
        viewport()->update(visualRect(m_hot));
        viewport()->setCursor(QtCursorOf(Screen->Cursor(crHandPoint)));
    } else {
        viewport()->unsetCursor();
    }
}

}  // namespace

struct TListItem::Impl {
    QtListItem* row = nullptr;  // owned by the tree
};

struct TListView::Impl {
    QtListView* widget = nullptr;
    TImageList* images = nullptr;
    std::vector<std::unique_ptr<TListItem>> items;
};

TListItem::TListItem(std::string caption, int imageIndex, std::vector<std::string> subItems, int index)
    : m_caption(std::move(caption)), m_imageIndex(imageIndex), m_subItems(std::move(subItems)), m_index(index),
      m_impl(std::make_unique<Impl>())
{
}

TListItem::~TListItem() = default;

TListView::TListView(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtListView(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
}

TListView::~TListView()
{
    // The rows go with the tree; the entries after them.
    DestroyHandle();
}

void TListView::SetColumn(const std::string& caption, int width)
{
    m_impl->widget->setHeaderLabels({QtText(caption)});
    m_impl->widget->header()->resizeSection(0, width);
}

void TListView::SetSmallImages(TImageList* images)
{
    m_impl->images = images;
}

TImageList* TListView::SmallImages() const
{
    return m_impl->images;
}

TListItem* TListView::AddItem(const std::string& caption, int imageIndex, std::vector<std::string> subItems)
{
    auto* item = new TListItem(caption, imageIndex, std::move(subItems), Count());
    m_impl->items.emplace_back(item);
    auto* row = new QtListItem(item);
    row->setText(0, QtText(caption));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (m_impl->images)
        row->setIcon(0, QtIcon(m_impl->images, imageIndex));
    TNative::impl(item).row = row;
    m_impl->widget->addTopLevelItem(row);
    return item;
}

int TListView::Count() const
{
    return static_cast<int>(m_impl->items.size());
}

TListItem* TListView::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_impl->items[static_cast<std::size_t>(index)].get();
}

int TListView::ItemIndex() const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_impl->widget->topLevelItem(i)->isSelected())
            return i;
    }
    return -1;
}

void TListView::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        m_impl->widget->clearSelection();
        return;
    }
    m_impl->widget->setCurrentItem(m_impl->widget->topLevelItem(index));
}

TListItem* TListView::Selected() const
{
    return Item(ItemIndex());
}

TListItem* TListView::ItemFocused() const
{
    return m_impl->widget->entryOf(m_impl->widget->currentItem());
}

void TListView::SetItemFocused(TListItem* item)
{
    QtListView* view = m_impl->widget;
    view->selectionModel()->setCurrentIndex(item ? view->indexOfRow(TNative::impl(item).row) : QModelIndex(),
                                            QItemSelectionModel::NoUpdate);
    view->viewport()->update();
}

TListItem* TListView::HotItem() const
{
    const QModelIndex hot = m_impl->widget->hotIndex();
    return hot.isValid() ? m_impl->widget->entryOf(hot) : nullptr;
}

void TListView::SetColor(TColor color)
{
    QPalette pal = m_impl->widget->palette();
    pal.setColor(QPalette::Base, QtColorOf(color));
    m_impl->widget->setPalette(pal);
}

QTreeWidget* QtNative(const TListView* list)
{
    return list ? TNative::impl(list).widget : nullptr;
}

QTreeWidgetItem* QtNative(const TListItem* item)
{
    return item ? TNative::impl(item).row : nullptr;
}
