#pragma once
// The system clipboard, as plain text. Clipboard() gives an object for one use.

#include <string>

class TClipboard {
public:
    // Replaces what the clipboard holds with the text (UTF-8).
    void SetAsText(const std::string& text);
    std::string AsText() const;
};

TClipboard Clipboard();
