// How Qt differs where the layer leaves it alone.

#include "hooks/ToolkitHooks.h"

TToolkitTraits ToolkitHooks::Traits()
{
    TToolkitTraits traits{};
    // A widget that ignores a drag's entering is asked nothing more of it.
    traits.dragStepsAfterARefusal = false;
    // A drag's MIME data can hold file addresses and web addresses at once.
    traits.mixedDragData = true;
    // A key event the list ignores is handed on to its parent widget.
    traits.listPassesUnusedKeysUp = true;
    // Pictures are rendered from their SVG.
    traits.drawsPictureColours = true;
    // Qt scales whole windows itself (QT_SCALE_FACTOR, the screen's
    // density); the layer stays at 96 pixels per inch.
    traits.layerScales = false;
    return traits;
}
