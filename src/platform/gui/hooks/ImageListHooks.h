#pragma once
// What a toolkit does for an image list: holds its pictures at the list's
// size on the screen.

#include "ImageList.h"

#include <string>

namespace ImageListHooks {

// The list holds no picture now, and takes them at ScreenWidth() by
// ScreenHeight() from here on.
void ApplySize(TImageList& images);

// Adds the picture at the next index; a picture the resources do not hold
// keeps its place, empty, so that the following ones keep their indices.
void AddPicture(TImageList& images, const std::string& resource);

}  // namespace ImageListHooks
