#pragma once
// The system clipboard, as plain text. Clipboard() gives an object for one use.

#include <QString>

class TClipboard {
public:
    // Replaces what the clipboard holds with the text.
    void SetAsText(const QString& text);
    QString AsText() const;
};

TClipboard Clipboard();
