#pragma once
// What a toolkit does for a picture: reads it from the program's resources,
// for its canvas to draw.

#include "Canvas.h"

#include <optional>
#include <string>

namespace PictureHooks {

// Takes the picture of the resources named so, and gives its own size;
// none, the picture then empty, when the resources hold no such picture.
std::optional<TSize> Load(TPicture& picture, const std::string& resource);

}  // namespace PictureHooks
