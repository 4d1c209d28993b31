// TListView over the common controls' list view in report view: one column,
// whole-row single selection drawn only while the list has the focus
// (no LVS_SHOWSELALWAYS), LVN_ITEMCHANGED reported as OnSelectItem and
// NM_DBLCLK as OnDblClick. The hot entry (underlined, hand cursor, nothing
// selected by hovering) is tracked and drawn here through custom draw and
// WM_SETCURSOR, since not every list view draws its own hot tracking.

#include "ListView.h"
#include "hooks/ListViewHooks.h"

#include "Application.h"
#include "ImageList.h"
#include "Win32Backend.h"
#include "Win32Native.h"

#include <commctrl.h>


// Traffic with the native list runs both ways. Input reaches Impl::proc, a subclass that sees
// messages before the control does, and notifications come back through Impl::reflected; both pass
// what they learn to the view's Do methods. In the other direction the ListViewHooks functions
// turn the view's state into list view messages. Rows and items share one index, which hit
// testing, custom draw and the hooks all rely on. The hot row's look depends on the view's HotItem
// at drawing time, so a change of it needs ApplyHot to redraw the rows concerned.
struct TListView::Impl {
    HWND list = nullptr;
    HFONT underlined = nullptr;
    HFONT underlinedFrom = nullptr;

    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
    static bool reflected(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    HFONT underlinedFont(HFONT base);
};

// Keeps one underlined copy and remembers the font it was made from, so repeated drawing creates
// no new font; a different base replaces the copy.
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

LRESULT CALLBACK TListView::Impl::proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    auto* list = dynamic_cast<TListView*>(ControlOf(window));
    // Comes before the check for a control, so that the subclass is removed even when the window
    // no longer has one.
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(window, proc, 0);
    if (!list)
        return DefSubclassProc(window, msg, wParam, lParam);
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
        // Empty space below the rows gives -1, which means that no row is hot.
        list->DoHot(index >= 0 && (hit.flags & LVHT_ONITEM) ? index : -1);
        break;
    }
    case WM_MOUSELEAVE:
        c.tracking = false;
        list->DoHot(-1);
        break;
    case WM_KEYDOWN: {
        if (list->DoKeyDown(static_cast<TKey>(wParam), Win32ShiftState(0)))
            return 0;
        // Focus is compared around the default handling to see whether the key moved it. Down from
        // row 2 gives 2 and 3, so focus frames are switched on for the whole top-level window;
        // Down on the last row gives the same number twice and sends nothing. An empty list gives
        // -1.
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
        // The header is a child window whose WM_SETCURSOR is passed up to the list, so wParam is
        // compared to leave the header's cursors alone; HTCLIENT leaves out scroll bars and
        // borders.
        if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT && list->HotItem()) {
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
        // The notification also comes for focus changes. With focused as 1 and selected as 2,
        // going from 3 to 1 differs in the selected bit and is reported; going from 2 to 3 is not.
        // Moving the selection between rows reports twice, once for each row.
        if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            list->DoSelectionChanged();
        result = 0;
        return true;
    }
    case NM_DBLCLK:
        list->DoDblClick();
        result = 0;
        return true;
    case NM_CUSTOMDRAW: {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        // Rows are announced one by one only if this first stage asks for it; otherwise the hot
        // row could not be given its font.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            result = CDRF_NOTIFYITEMDRAW;
            return true;
        }
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && list->HotItem()
            && static_cast<int>(draw->nmcd.dwItemSpec) == list->HotItem()->Index()) {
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
    // LVS_SHAREIMAGELISTS keeps the control from destroying the image list with itself, since
    // TImageList destroys its own.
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
    // The window goes first, because its drawing may still select the underlined font.
    DestroyHandle();
    if (m_impl->underlined)
        DeleteObject(m_impl->underlined);
}

namespace {

HWND nativeList(const TListView& view)
{
    return TNative::impl(&view).list;
}

}  // namespace

void ListViewHooks::ApplyColumn(TListView& view)
{
    std::wstring text = Utf16(view.ColumnCaption());
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text.data();
    column.cx = view.ScaleToScreen(view.ColumnWidth());
    // Setting column 0 fails while there is none, so the first call inserts it and later ones
    // update it.
    if (SendMessageW(nativeList(view), LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) == 0)
        SendMessageW(nativeList(view), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

void ListViewHooks::ApplyImages(TListView& view)
{
    // This passes the bare handle, which ImageListHooks::ApplySize destroys and replaces, so it
    // must run again after a change of size. Null takes the pictures away.
    const HIMAGELIST list = Win32Native(view.SmallImages());
    SendMessageW(nativeList(view), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
    SendMessageW(nativeList(view), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

void ListViewHooks::ApplyColor(TListView& view)
{
    SendMessageW(nativeList(view), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorRef(view.Color())));
    // The text background is a separate colour; left alone, it would show as blocks behind the
    // captions.
    SendMessageW(nativeList(view), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorRef(view.Color())));
    InvalidateRect(nativeList(view), nullptr, TRUE);
}

void ListViewHooks::InsertRow(TListView& view, const TListItem& item)
{
    std::wstring text = Utf16(item.Caption());
    LVITEMW row{};
    row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    row.iItem = item.Index();
    row.pszText = text.data();
    row.iImage = item.ImageIndex();
    row.lParam = item.Index();
    SendMessageW(nativeList(view), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
}

// Expects the view to hold the new hot index already. With previous 2 and new 5, row 2 is redrawn
// plain and row 5 underlined; -1 on either side is skipped.
void ListViewHooks::ApplyHot(TListView& view, int previous)
{
    // The hot row's font comes from custom draw; the cursor from WM_SETCURSOR.
    for (const int i : {previous, view.HotIndex()}) {
        if (i >= 0)
            SendMessageW(nativeList(view), LVM_REDRAWITEMS, static_cast<WPARAM>(i), i);
    }
}

bool ListViewHooks::RowSelected(const TListView& view, int index)
{
    return SendMessageW(nativeList(view), LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) != 0;
}

int ListViewHooks::FocusedRow(const TListView& view)
{
    return static_cast<int>(SendMessageW(nativeList(view), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

namespace {

// Bits outside the mask stay as they are; a bit in the mask but not in state is cleared.
void setState(HWND list, int index, UINT state, UINT mask)
{
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void ListViewHooks::SelectRow(TListView& view, int index)
{
    // Index -1 addresses every row at once, and focus stays where it was. Either branch can raise
    // LVN_ITEMCHANGED, so DoSelectionChanged may run before this returns.
    if (index < 0)
        setState(nativeList(view), -1, 0, LVIS_SELECTED);
    else
        setState(nativeList(view), index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ListViewHooks::FocusRow(TListView& view, int index)
{
    // Moves the focus without touching the selection; a negative index takes it from the row that
    // has it, if there is one.
    if (index >= 0)
        setState(nativeList(view), index, LVIS_FOCUSED, LVIS_FOCUSED);
    else if (const int focused = FocusedRow(view); focused >= 0)
        setState(nativeList(view), focused, 0, LVIS_FOCUSED);
}
