// The toolkit's own ways, as it states them.

#include "ToolkitTraits.h"

#include "hooks/ToolkitHooks.h"

TToolkitTraits ToolkitTraits()
{
    return ToolkitHooks::Traits();
}
