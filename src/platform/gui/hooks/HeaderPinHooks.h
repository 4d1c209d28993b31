#pragma once
// What a toolkit does to pin a control to the end of a list's header row:
// it knows the header's height and when the list lays it out again.

class TControl;
class TListView;

namespace HeaderPinHooks {

// Places the control as PinToHeaderEnd describes, and again whenever the
// list's place, size or font moves its header.
void Pin(TControl& control, TListView& list);

}  // namespace HeaderPinHooks
