#pragma once
// A report-style list: one column with a visible header that does not sort,
// one picture per entry from an image list, whole-row single selection that is
// drawn only while the list has the focus, and hot tracking (the entry under
// the mouse is underlined and shows the hand cursor; hovering selects nothing).

#include "Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TImageList;

class TListItem {
public:
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    const std::string& Caption() const { return m_caption; }
    int ImageIndex() const { return m_imageIndex; }
    // Held with the entry; the list shows its first column only.
    const std::vector<std::string>& SubItems() const { return m_subItems; }
    // The entry's place in the list.
    int Index() const { return m_index; }

private:
    friend class TListView;
    TListItem(std::string caption, int imageIndex, std::vector<std::string> subItems, int index)
        : m_caption(std::move(caption)), m_imageIndex(imageIndex), m_subItems(std::move(subItems)), m_index(index)
    {
    }

    std::string m_caption;
    int m_imageIndex;
    std::vector<std::string> m_subItems;
    int m_index;
};

using TSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

// The list keeps its entries, its column, its colour and the hot entry; the
// native list shows them and keeps the selection and the focus frame, which
// it moves by itself as the keys and the mouse ask.
class TListView : public TControl {
public:
    explicit TListView(TWinControl* parent);
    ~TListView() override;

    void SetColumn(const std::string& caption, int width);
    const std::string& ColumnCaption() const { return m_columnCaption; }
    int ColumnWidth() const { return m_columnWidth; }
    // Pictures for the entries; set before the entries are added.
    void SetSmallImages(TImageList* images);
    TImageList* SmallImages() const { return m_images; }
    // For the form, on a screen of another density: the column and the
    // pictures again, at the new scale.
    void Rescaled();

    TListItem* AddItem(const std::string& caption, int imageIndex, std::vector<std::string> subItems = {});
    int Count() const { return static_cast<int>(m_items.size()); }
    TListItem* Item(int index) const;

    // Index of the first selected entry, or -1.
    int ItemIndex() const;
    // Selects the entry and gives it the focus; -1 selects none.
    void SetItemIndex(int index);
    TListItem* Selected() const { return Item(ItemIndex()); }
    // The entry that holds the focus (the focus frame), or none.
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    // The entry under the mouse, or none.
    TListItem* HotItem() const { return Item(m_hot); }
    int HotIndex() const { return m_hot; }

    void SetColor(TColor color);
    TColor Color() const { return m_color; }

    // Called for each entry that gains (Selected true) or loses its selection.
    TSelectItemEvent OnSelectItem;
    TControlEvent OnDblClick;
    // Keys pressed while the list has the focus, before the list moves or
    // selects by them; a key the handler sets to 0 goes no further. Once the
    // keys move through the list, its selection and focus frame show.
    TKeyEvent OnKeyDown;

    // --- What the user did, as the toolkit reports it ---
    // The native list's selection changed: each entry's change since the
    // last word is reported, losses first, then gains. A handler of a loss
    // may take the focus frame away; the newly selected entry then holds it,
    // as a list that moves the focus after the selection has it.
    void DoSelectionChanged();
    // The mouse is over entry index now (-1: over none).
    void DoHot(int index);
    void DoDblClick();
    // A key pressed while the list has the focus, before the native list
    // moves or selects by it: OnKeyDown sees it first. True when the handler
    // used the key up (set it to 0); the native list then leaves it alone.
    bool DoKeyDown(TKey key, TShiftState shift);

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<std::unique_ptr<TListItem>> m_items;
    // What has been reported as selected so far, entry by entry.
    std::vector<bool> m_reported;
    std::string m_columnCaption;
    int m_columnWidth = 0;
    TImageList* m_images = nullptr;
    TColor m_color{255, 255, 255};
    int m_hot = -1;
};
