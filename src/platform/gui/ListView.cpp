// The list's entries and its rules for reporting the selection and the hot
// entry, and for the keys its handler sees first, the same over every native
// list.

#include "ListView.h"

#include "Application.h"
#include "hooks/ListViewHooks.h"

void TListView::SetColumn(const std::string& caption, int width)
{
    m_columnCaption = caption;
    m_columnWidth = width;
    ListViewHooks::ApplyColumn(*this);
}

void TListView::SetSmallImages(TImageList* images)
{
    m_images = images;
    ListViewHooks::ApplyImages(*this);
}

void TListView::Rescaled()
{
    ListViewHooks::ApplyColumn(*this);
    ListViewHooks::ApplyImages(*this);
}

TListItem* TListView::AddItem(const std::string& caption, int imageIndex, std::vector<std::string> subItems)
{
    // Count() is taken before the entry is stored, so the first entry gets index 0 and each index
    // matches its place in m_items.
    auto* item = new TListItem(caption, imageIndex, std::move(subItems), Count());
    m_items.emplace_back(item);
    // Kept as long as m_items, and grown before the native row exists: DoSelectionChanged indexes
    // it up to Count().
    m_reported.push_back(false);
    ListViewHooks::InsertRow(*this, *item);
    return item;
}

TListItem* TListView::Item(int index) const
{
    // Callers rely on null here: -1 for no selected, focused or hot entry turns into no item.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

int TListView::ItemIndex() const
{
    for (int i = 0; i < Count(); ++i) {
        if (ListViewHooks::RowSelected(*this, i))
            return i;
    }
    return -1;
}

void TListView::SetItemIndex(int index)
{
    // Any index out of range clears the selection: with 3 entries, 3 acts like -1.
    ListViewHooks::SelectRow(*this, index >= 0 && index < Count() ? index : -1);
}

TListItem* TListView::ItemFocused() const
{
    return Item(ListViewHooks::FocusedRow(*this));
}

void TListView::SetItemFocused(TListItem* item)
{
    ListViewHooks::FocusRow(*this, item ? item->Index() : -1);
}

void TListView::SetColor(TColor color)
{
    m_color = color;
    ListViewHooks::ApplyColor(*this);
}

void TListView::DoSelectionChanged()
{
    // Differences are recorded before any handler runs, so a handler that changes the selection
    // and comes back here does not get the same change twice. Moving from entry 2 to 5 gives lost
    // {2} and gained {5}.
    std::vector<int> lost;
    std::vector<int> gained;
    for (int i = 0; i < Count(); ++i) {
        const bool now = ListViewHooks::RowSelected(*this, i);
        if (now != m_reported[static_cast<std::size_t>(i)]) {
            m_reported[static_cast<std::size_t>(i)] = now;
            (now ? gained : lost).push_back(i);
        }
    }
    for (const int i : lost) {
        if (OnSelectItem)
            CallHandler([&] { OnSelectItem(this, Item(i), false); });
    }
    // Checked after the loss handlers, which may have cleared the focus, and before the gain
    // handlers, so that they can find the new entry through ItemFocused(). A focus already held
    // stays where it is.
    if (!gained.empty() && ListViewHooks::FocusedRow(*this) < 0)
        ListViewHooks::FocusRow(*this, gained.front());
    for (const int i : gained) {
        if (OnSelectItem)
            CallHandler([&] { OnSelectItem(this, Item(i), true); });
    }
}

void TListView::DoHot(int index)
{
    if (index < 0 || index >= Count())
        index = -1;
    // Mouse moves within one entry end here, without another call to the native list.
    if (index == m_hot)
        return;
    // The hook gets the old index as an argument because m_hot already holds the new one.
    const int previous = m_hot;
    m_hot = index;
    ListViewHooks::ApplyHot(*this, previous);
}

void TListView::DoDblClick()
{
    if (OnDblClick)
        CallHandler([this] { OnDblClick(this); });
}

bool TListView::DoKeyDown(TKey key, TShiftState shift)
{
    return KeyUsedUp(OnKeyDown, this, key, shift);
}
