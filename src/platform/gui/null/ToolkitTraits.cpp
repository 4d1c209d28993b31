// How the null toolkit differs where the layer leaves it alone.

#include "hooks/ToolkitHooks.h"

TToolkitTraits ToolkitHooks::Traits()
{
    TToolkitTraits traits{};
    // The desktop here stops telling a window of a drag it refused, as Qt's
    // does.
    traits.dragStepsAfterARefusal = false;
    // A drag may carry anything.
    traits.mixedDragData = true;
    // A key the list leaves alone goes up to its window.
    traits.listPassesUnusedKeysUp = true;
    // Nothing reads a picture's content: it is drawn as its bounds
    // (NullCanvas).
    traits.drawsPictureColours = false;
    // The layer scales the windows for the screen's density; with no
    // screens here, whoever acts as the desktop (the contract's driver)
    // tells a window of a move to another.
    traits.layerScales = true;
    return traits;
}
