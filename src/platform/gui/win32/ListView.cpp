// TListView over the common controls' list view in report view: one column,
// whole-row single selection drawn only while the list has the focus
// (no LVS_SHOWSELALWAYS), LVN_ITEMCHANGED reported as OnSelectItem and
// NM_DBLCLK as OnDblClick. The hot entry (underlined, hand cursor, nothing
// selected by hovering) is tracked and drawn here through custom draw and
// WM_SETCURSOR, since not every list view draws its own hot tracking.

#include "ListView.h"

#include "Application.h"
#include "ImageList.h"
#include "Win32Backend.h"
#include "Win32Native.h"

#include <commctrl.h>

#include <vector>

struct TListItem::Impl {};

struct TListView::Impl {
    HWND list = nullptr;
    TImageList* images = nullptr;
    std::vector<std::unique_ptr<TListItem>> items;
    // What the list has reported as selected so far, entry by entry.
    std::vector<bool> reported;
    int hot = -1;
    HFONT underlined = nullptr;
    HFONT underlinedFrom = nullptr;

    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
    static bool reflected(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    static void reportSelection(TListView* list);
    static void setHot(TListView* list, int index);
    HFONT underlinedFont(HFONT base);
};

TListItem::TListItem(std::string caption, int imageIndex, std::vector<std::string> subItems, int index)
    : m_caption(std::move(caption)), m_imageIndex(imageIndex), m_subItems(std::move(subItems)), m_index(index),
      m_impl(std::make_unique<Impl>())
{
}

TListItem::~TListItem() = default;

HFONT TListView::Impl::underlinedFont(HFONT base)
{
    if (underlined && underlinedFrom == base)
        return underlined;
    if (underlined)
        DeleteObject(underlined);
    LOGFONTW font{};
    GetObjectW(base, sizeof font, &font);
    font.lfUnderline = TRUE;
    underlined = CreateFontIndirectW(&font);
    underlinedFrom = base;
    return underlined;
}

void TListView::Impl::setHot(TListView* list, int index)
{
    Impl& d = *list->m_impl;
    if (d.hot == index)
        return;
    const int old = d.hot;
    d.hot = index;
    for (const int i : {old, index})
        if (i >= 0)
            SendMessageW(d.list, LVM_REDRAWITEMS, static_cast<WPARAM>(i), i);
}

void TListView::Impl::reportSelection(TListView* list)
{
    Impl& d = *list->m_impl;
    // Losses first, then gains, as one click makes them.
    std::vector<int> lost;
    std::vector<int> gained;
    for (int i = 0; i < static_cast<int>(d.items.size()); ++i) {
        const bool now = SendMessageW(d.list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0;
        if (now != d.reported[static_cast<std::size_t>(i)]) {
            d.reported[static_cast<std::size_t>(i)] = now;
            (now ? gained : lost).push_back(i);
        }
    }
    if (!list->OnSelectItem)
        return;
    for (const int i : lost) {
        TListItem* item = list->Item(i);
        CallHandler([&] { list->OnSelectItem(list, item, false); });
    }
    for (const int i : gained) {
        TListItem* item = list->Item(i);
        CallHandler([&] { list->OnSelectItem(list, item, true); });
    }
}

LRESULT CALLBACK TListView::Impl::proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    auto* list = dynamic_cast<TListView*>(ControlOf(window));
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(window, proc, 0);
    if (!list)
        return DefSubclassProc(window, msg, wParam, lParam);
    Impl& d = *list->m_impl;
    auto& c = TNative::control(list);
    switch (msg) {
    case WM_MOUSEMOVE: {
        if (!c.tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            c.tracking = true;
        }
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int index = static_cast<int>(SendMessageW(window, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        setHot(list, index >= 0 && (hit.flags & LVHT_ONITEM) ? index : -1);
        break;
    }
    case WM_MOUSELEAVE:
        c.tracking = false;
        setHot(list, -1);
        break;
    case WM_KEYDOWN: {
        if (KeyUsedUp(list->OnKeyDown, list, wParam))
            return 0;
        const LRESULT before = SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
        const LRESULT result = DefSubclassProc(window, msg, wParam, lParam);
        const LRESULT after = SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
        // The desktop hides focus frames until the keyboard is used in the
        // window; moving through the list by keys is such a use, though it
        // does not pass through a dialog's key handling that would say so.
        if (after >= 0 && after != before)
            SendMessageW(GetAncestor(window, GA_ROOT), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        return result;
    }
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT && d.hot >= 0) {
            ::SetCursor(reinterpret_cast<HCURSOR>(Screen->Cursor(crHandPoint)));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

bool TListView::Impl::reflected(TControl* control, UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (msg != WM_NOTIFY)
        return false;
    auto* list = static_cast<TListView*>(control);
    Impl& d = *list->m_impl;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            reportSelection(list);
        result = 0;
        return true;
    }
    case NM_DBLCLK:
        if (list->OnDblClick)
            CallHandler([list] { list->OnDblClick(list); });
        result = 0;
        return true;
    case NM_CUSTOMDRAW: {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            result = CDRF_NOTIFYITEMDRAW;
            return true;
        }
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && static_cast<int>(draw->nmcd.dwItemSpec) == d.hot) {
            SelectObject(draw->nmcd.hdc, d.underlinedFont(TNative::font(list)));
            result = CDRF_NEWFONT;
            return true;
        }
        result = CDRF_DODEFAULT;
        return true;
    }
    default:
        return false;
    }
}

TListView::TListView(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    const HWND window = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS,
        0, 0, 121, 97, TNative::hwnd(parent), nullptr, Win32Instance(), nullptr);
    m_impl->list = window;
    TNative::attach(this, window);
    SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    SetReflectHandler(window, Impl::reflected);
    SetWindowSubclass(window, Impl::proc, 0, 0);
}

TListView::~TListView()
{
    DestroyHandle();
    if (m_impl->underlined)
        DeleteObject(m_impl->underlined);
}

void TListView::SetColumn(const std::string& caption, int width)
{
    std::wstring text = Utf16(caption);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text.data();
    column.cx = width;
    if (SendMessageW(m_impl->list, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) == 0)
        SendMessageW(m_impl->list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

void TListView::SetSmallImages(TImageList* images)
{
    m_impl->images = images;
    const HIMAGELIST list = Win32Native(images);
    SendMessageW(m_impl->list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
    SendMessageW(m_impl->list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

TImageList* TListView::SmallImages() const
{
    return m_impl->images;
}

TListItem* TListView::AddItem(const std::string& caption, int imageIndex, std::vector<std::string> subItems)
{
    auto* item = new TListItem(caption, imageIndex, std::move(subItems), Count());
    m_impl->items.emplace_back(item);
    m_impl->reported.push_back(false);
    std::wstring text = Utf16(caption);
    LVITEMW row{};
    row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    row.iItem = item->Index();
    row.pszText = text.data();
    row.iImage = imageIndex;
    row.lParam = item->Index();
    SendMessageW(m_impl->list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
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
    return static_cast<int>(SendMessageW(m_impl->list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

namespace {

void setState(HWND list, int index, UINT state, UINT mask)
{
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void TListView::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        setState(m_impl->list, -1, 0, LVIS_SELECTED);
        return;
    }
    setState(m_impl->list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

TListItem* TListView::Selected() const
{
    return Item(ItemIndex());
}

TListItem* TListView::ItemFocused() const
{
    return Item(static_cast<int>(SendMessageW(m_impl->list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
}

void TListView::SetItemFocused(TListItem* item)
{
    if (item) {
        setState(m_impl->list, item->Index(), LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (const TListItem* focused = ItemFocused()) {
        setState(m_impl->list, focused->Index(), 0, LVIS_FOCUSED);
    }
}

TListItem* TListView::HotItem() const
{
    return Item(m_impl->hot);
}

void TListView::SetColor(TColor color)
{
    SendMessageW(m_impl->list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorRef(color)));
    SendMessageW(m_impl->list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorRef(color)));
    InvalidateRect(m_impl->list, nullptr, TRUE);
}
