#pragma once
// The null desktop's clipboard as another program may leave it, for the
// tests: nothing of the program uses this header.

#include <optional>
#include <string>

// Replaces what the clipboard holds with the text and the HTML (UTF-8),
// either of them none: a page or a browser may copy only HTML. Tells the
// watches, as a change by another program would.
void NullSetClipboard(const std::optional<std::string>& text, const std::optional<std::string>& html);
