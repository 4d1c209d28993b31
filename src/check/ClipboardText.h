#pragma once
// What the clipboard's text gives a file: looked through once, as it was
// copied, and asked of whichever file is on show. A copied list (a
// SHA256SUMS opened in the browser, a sums tool's output) gives the entries
// that name the file, and nothing when none does: its first line is not
// taken for another file's. Any other text gives the one digest it holds.

#include "ChecksumFile.h"

#include <optional>
#include <string>
#include <vector>

class TClipboardText {
public:
    explicit TClipboardText(std::string text);

    const std::string& Text() const { return m_text; }
    std::vector<TFoundDigest> DigestsFor(const std::string& fileName) const;

private:
    std::string m_text;
    TChecksumList m_list;  // its entries that name a file
    std::optional<TFoundDigest> m_alone;
};
