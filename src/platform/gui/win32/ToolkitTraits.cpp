// How Windows differs where the layer leaves it alone.

#include "hooks/ToolkitHooks.h"

TToolkitTraits ToolkitHooks::Traits()
{
    TToolkitTraits traits{};
    // The shell asks a drop target on every move and at the drop, whatever
    // it answered before.
    traits.dragStepsAfterARefusal = true;
    // A file list (CF_HDROP) carries nothing but files.
    traits.mixedDragData = false;
    // A list view keeps the keys it is sent, used or not.
    traits.listPassesUnusedKeysUp = false;
    // Pictures are icons drawn from their SVG at each size.
    traits.drawsPictureColours = true;
    // The program is per-monitor aware: the layer lays each window out for
    // its screen's density (WM_DPICHANGED).
    traits.layerScales = true;
    return traits;
}
