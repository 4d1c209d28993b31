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
    ~TListItem();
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
    friend struct TNative;
    TListItem(std::string caption, int imageIndex, std::vector<std::string> subItems, int index);

    std::string m_caption;
    int m_imageIndex;
    std::vector<std::string> m_subItems;
    int m_index;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

using TSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

class TListView : public TControl {
public:
    explicit TListView(TWinControl* parent);
    ~TListView() override;

    void SetColumn(const std::string& caption, int width);
    // Pictures for the entries; set before the entries are added.
    void SetSmallImages(TImageList* images);
    TImageList* SmallImages() const;

    TListItem* AddItem(const std::string& caption, int imageIndex, std::vector<std::string> subItems = {});
    int Count() const;
    TListItem* Item(int index) const;

    // Index of the first selected entry, or -1.
    int ItemIndex() const;
    // Selects the entry and gives it the focus; -1 selects none.
    void SetItemIndex(int index);
    TListItem* Selected() const;
    // The entry that holds the focus (the focus frame), or none.
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    // The entry under the mouse, or none.
    TListItem* HotItem() const;

    void SetColor(TColor color);

    // Called for each entry that gains (Selected true) or loses its selection.
    TSelectItemEvent OnSelectItem;
    TControlEvent OnDblClick;
    // Keys pressed while the list has the focus, before the list moves or
    // selects by them; a key the handler sets to 0 goes no further. Once the
    // keys move through the list, its selection and focus frame show.
    TKeyEvent OnKeyDown;

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
