#pragma once
// A report-style list: one column with a visible header that does not sort,
// one picture per entry from an image list, whole-row single selection that is
// drawn only while the list has the focus, and hot tracking (the entry under
// the mouse is underlined and shows the hand cursor; hovering selects nothing).

#include "Controls.h"

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeWidget>

class TImageList;

class TListItem : public QTreeWidgetItem {
public:
    TListItem(const QString& caption, int imageIndex, const QStringList& subItems);

    QString Caption() const { return text(0); }
    int ImageIndex() const { return m_imageIndex; }
    // Held with the entry; the list shows its first column only.
    const QStringList& SubItems() const { return m_subItems; }

private:
    int m_imageIndex;
    QStringList m_subItems;
};

class TListView : public QTreeWidget {
public:
    explicit TListView(QWidget* parent);

    void SetColumn(const QString& caption, int width);
    void SetSmallImages(TImageList* images) { m_images = images; }
    TImageList* SmallImages() const { return m_images; }

    TListItem* AddItem(const QString& caption, int imageIndex, const QStringList& subItems = {});
    int Count() const { return topLevelItemCount(); }
    TListItem* Item(int index) const;

    // Index of the first selected entry, or -1.
    int ItemIndex() const;
    void SetItemIndex(int index);
    TListItem* Selected() const;
    // The entry that holds the focus (the focus frame), or none.
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    // The entry under the mouse, or none.
    TListItem* HotItem() const;

    void SetHint(const QString& hint) { m_hint = hint; setToolTip(m_showHint ? m_hint : QString()); }
    QString Hint() const { return m_hint; }
    void SetShowHint(bool show) { m_showHint = show; setToolTip(m_showHint ? m_hint : QString()); }
    void SetColor(const QColor& color);

    // Called for each entry that gains (Selected true) or loses its selection.
    std::function<void(TObject* Sender, TListItem* Item, bool Selected)> OnSelectItem;
    TControlEvent OnDblClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHot(const QModelIndex& index);
    void selectionChangedBy(const QItemSelection& selected, const QItemSelection& deselected);

    TImageList* m_images = nullptr;
    QPersistentModelIndex m_hot;
    QString m_hint;
    bool m_showHint = false;
};
