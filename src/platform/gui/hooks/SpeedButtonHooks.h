#pragma once
// What a toolkit does for a speed button beyond hosting it as a control that
// paints itself: the click that a shortcut gives.

#include "SpeedButton.h"

namespace SpeedButtonHooks {

// Clicks the button for its shortcut, as the toolkit's own buttons show
// such a click.
void ShortCutClick(TSpeedButton& button);

}  // namespace SpeedButtonHooks
