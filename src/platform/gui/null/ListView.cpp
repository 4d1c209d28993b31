// TListView over the null toolkit's list view: one selected row at most, a
// focus frame, a header row, and the keys and clicks of a report view.

#include "ListView.h"
#include "hooks/ListViewHooks.h"

#include "ImageList.h"
#include "NullBackend.h"

#include <algorithm>

namespace {

constexpr TKey vkPrior = 0x21;
constexpr TKey vkNext = 0x22;
constexpr TKey vkEnd = 0x23;
constexpr TKey vkHome = 0x24;
constexpr TKey vkUp = 0x26;
constexpr TKey vkDown = 0x28;

}  // namespace

// Presses, keys and SelectRow all end in select, which keeps selection, focus frame and scroll
// position in step. A row of -1 means none.
struct TListView::Impl {
    NullList list;

    // The selection and the focus frame as the user moves them: the list's
    // word follows when the selection changed.
    void select(TListView* owner, int row)
    {
        const int before = list.selected;
        // Clearing the selection with -1 leaves the focus frame and the scroll position where they
        // were.
        if (row >= 0) {
            list.focused = row;
            list.ensureVisible(*TNative::window(owner), row);
        }
        list.selected = row;
        // Told last, so that a handler asking RowSelected or FocusedRow sees the new state;
        // selecting the same row again tells nothing.
        if (list.selected != before)
            owner->DoSelectionChanged();
    }

    // The row a key moves the focus frame to, or -2 for a key the list
    // leaves alone.
    int target(const NullWindow& window, TKey key, TShiftState shift) const
    {
        // An empty list stops here, so last below is at least 0.
        if ((shift & (ssCtrl | ssAlt | ssShift)) != 0 || list.rows == 0)
            return -2;
        const int last = list.rows - 1;
        // A page is one row less than fit whole, so one row stays in view as a landmark: with 5
        // fitting, Page Down goes from row 2 to row 6, or to the last row if that comes first.
        const int page = std::max(1, (window.height - 2 * NullList::Frame - list.headerHeight(window))
                                         / list.rowHeight(window) - 1);
        const int at = list.focused;
        switch (key) {
        case vkUp:
            return at < 0 ? 0 : std::max(at - 1, 0);
        case vkDown:
            return at < 0 ? 0 : std::min(at + 1, last);
        case vkHome:
            return 0;
        case vkEnd:
            return last;
        case vkPrior:
            return std::max(at - page, 0);
        case vkNext:
            return std::min(std::max(at, 0) + page, last);
        case vkSpace:
            return at >= 0 ? at : -2;
        default:
            return -2;
        }
    }
};

int NullList::headerHeight(const NullWindow& window) const
{
    return NullLineHeight(window.effectiveFont()) + 6;
}

int NullList::rowHeight(const NullWindow& window) const
{
    // With 16 high images and a font of height 13 a row is 16 + 2 = 18 high; without images it is
    // 15.
    return std::max(imageHeight, NullLineHeight(window.effectiveFont())) + 2;
}

TRect NullList::rowRect(const NullWindow& window, int row) const
{
    // Nothing is clipped: a row scrolled out of view gets a rectangle outside the body.
    const int top = Frame + headerHeight(window) + (row - topRow) * rowHeight(window);
    return {Frame, top, window.width - Frame, top + rowHeight(window)};
}

int NullList::rowAt(const NullWindow& window, int x, int y) const
{
    const int body = Frame + headerHeight(window);
    if (x < Frame || x >= window.width - Frame || y < body || y >= window.height - Frame)
        return -1;
    // With rows 15 high and topRow 3, a point 40 below the header is in row 3 + 40 / 15 = 5. Blank
    // space under the last row gives -1.
    const int row = topRow + (y - body) / rowHeight(window);
    return row < rows ? row : -1;
}

void NullList::ensureVisible(const NullWindow& window, int row)
{
    // Counts whole rows, and at least one however small the window. With 5 in view from row 0,
    // asking for row 7 makes topRow 7 - 5 + 1 = 3, so rows 3 to 7 show.
    const int inView = std::max(1, (window.height - 2 * Frame - headerHeight(window)) / rowHeight(window));
    if (row < topRow)
        topRow = row;
    else if (row >= topRow + inView)
        topRow = row - inView + 1;
}

TListView::TListView(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    NullWindow* window = TNative::window(this);
    window->takesFocus = true;
    window->width = 121;
    window->height = 97;
    window->color = m_color;
    // A press below the last row clears the selection, since rowAt gives -1 there.
    window->onPress = [this, window](TMouseButton, int x, int y) {
        window->root()->focus = window;
        // A press on the header selects nothing and clears nothing.
        if (y >= NullList::Frame + m_impl->list.headerHeight(*window))
            m_impl->select(this, m_impl->list.rowAt(*window, x, y));
    };
    window->onDoubleClick = [this, window](int x, int y) {
        m_impl->select(this, m_impl->list.rowAt(*window, x, y));
        DoDblClick();
    };
    window->onMove = [this, window](int x, int y) { DoHot(m_impl->list.rowAt(*window, x, y)); };
    window->onLeave = [this] { DoHot(-1); };
    // The list's own key handler goes first and may use up the key. Returning false lets
    // NullDesktop::PressKey offer it to the parents and finally to the form.
    window->onKey = [this, window](TKey key, TShiftState shift) {
        if (DoKeyDown(key, shift))
            return true;
        const int row = m_impl->target(*window, key, shift);
        if (row == -2)
            return false;
        m_impl->select(this, row);
        return true;
    };
}

TListView::~TListView()
{
    // Done here because the window's handlers use this class's m_impl, which is already gone when
    // ~TControl runs.
    DestroyHandle();
}

// The header shows no caption anywhere here; its height follows the font.
void ListViewHooks::ApplyColumn(TListView&) {}

void ListViewHooks::ApplyColor(TListView& list)
{
    TNative::window(&list)->color = list.Color();
}

void ListViewHooks::ApplyImages(TListView& list)
{
    // Height 0 without images lets the font alone decide the row height.
    TNative::impl(&list).list.imageHeight = list.SmallImages() ? list.SmallImages()->ScreenHeight() : 0;
}

void ListViewHooks::InsertRow(TListView& list, const TListItem&)
{
    ++TNative::impl(&list).list.rows;
}

void ListViewHooks::ApplyHot(TListView& list, int)
{
    TNative::window(&list)->cursor = list.HotIndex() >= 0 ? Screen->Cursor(crHandPoint) : 0;
}

bool ListViewHooks::RowSelected(const TListView& list, int index)
{
    return TNative::impl(&list).list.selected == index;
}

int ListViewHooks::FocusedRow(const TListView& list)
{
    return TNative::impl(&list).list.focused;
}

void ListViewHooks::SelectRow(TListView& list, int index)
{
    // Goes through select, so a selection made by code scrolls and reports a change just as the
    // user's does.
    TNative::impl(&list).select(&list, index);
}

void ListViewHooks::FocusRow(TListView& list, int index)
{
    // Moves the frame alone: no selection, no scrolling, no notification.
    TNative::impl(&list).list.focused = index;
}

NullList* NullNative(const TListView* list)
{
    // The pointer leads into the list's own state and is good only while the list lives.
    return list ? &TNative::impl(list).list : nullptr;
}
