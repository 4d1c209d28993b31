// The pin at the right end of a list's header row: placed again whenever
// the list's place, size or font changes.

#include "HeaderPin.h"
#include "hooks/HeaderPinHooks.h"

#include "ListView.h"
#include "NullBackend.h"

#include <utility>
#include <vector>

namespace {

// Each pinned control's window with its list's.
std::vector<std::pair<NullWindow*, NullWindow*>> pins;

void place(NullWindow* control, NullWindow* list, const NullList& state, int margin)
{
    NullWindow* parent = control->parent;
    if (!parent)
        return;
    const int side = state.headerHeight(*list);
    const TPoint listAt = list->inRoot();
    const TPoint parentAt = parent->inRoot();
    const int innerRight = listAt.X + list->width - NullList::Frame - parentAt.X;
    control->setGeometry(innerRight - margin - side, listAt.Y + NullList::Frame - parentAt.Y, side, side);
    // Above the list.
    std::erase(parent->children, control);
    parent->children.push_back(control);
}

}  // namespace

void HeaderPinHooks::Pin(TControl& control, TListView& list)
{
    NullWindow* pinned = NullNative(&control);
    NullWindow* under = NullNative(static_cast<TControl*>(&list));
    if (!pinned || !under)
        return;
    pins.emplace_back(pinned, under);
    NullList* state = NullNative(&list);
    // The margin is the list's, scaled with it.
    under->onGeometry = [under, state, &list] {
        for (const auto& [pin, of] : pins)
            if (of == under)
                place(pin, under, *state, list.ScaleToScreen(HeaderPinMargin));
    };
    place(pinned, under, *state, list.ScaleToScreen(HeaderPinMargin));
}

void NullUnpin(NullWindow* window)
{
    std::erase_if(pins, [window](const auto& pin) { return pin.first == window || pin.second == window; });
}
