#pragma once
// What the main window's two files share of its look and words.

#include "Graphics.h"

namespace MainLook {

// Text that is not a digest is muted, so that it does not pass for one: a
// failed job's reason in the label, and the read's speed above it. Grey, a
// little towards the window's blue.
inline constexpr TColor MutedColor(96, 96, 112);

inline constexpr char CopyHint[] = "двойной щелчёк - копировать в буфер";

}  // namespace MainLook
