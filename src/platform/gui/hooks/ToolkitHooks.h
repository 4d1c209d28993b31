#pragma once
// What a toolkit says of itself: how it differs from the others where the
// layer leaves it alone (ToolkitTraits.h).

#include "ToolkitTraits.h"

namespace ToolkitHooks {

TToolkitTraits Traits();

}  // namespace ToolkitHooks
