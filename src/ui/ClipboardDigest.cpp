#include "ClipboardDigest.h"

#include <algorithm>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::string> asDigest(const std::string& word)
{
    if (word.size() != 32 || !std::all_of(word.begin(), word.end(), isHex))
        return std::nullopt;
    std::string lower = word;
    for (char& c : lower)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

std::optional<std::string> FindDigest(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    if (first >= last)
        return std::nullopt;
    const std::string trimmed(first, last);

    // The digest alone, or the first word of the first line: md5sum's "DIGEST  NAME" or
    // "DIGEST *NAME", copied from a terminal or a published checksum file; a
    // leading backslash marks a name md5sum had to escape.
    const std::string line = trimmed.substr(0, trimmed.find('\n'));
    const std::size_t start = line[0] == '\\' ? 1 : 0;
    const auto end = std::find_if(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), isSpace);
    return asDigest(std::string(line.begin() + static_cast<std::ptrdiff_t>(start), end));
}

TDigestCheck CheckDigest(const std::string& shown, const std::string& clipboardText)
{
    const auto found = FindDigest(clipboardText);
    if (!found)
        return TDigestCheck::dcNone;
    const auto own = asDigest(shown);
    return own && *own == *found ? TDigestCheck::dcMatch : TDigestCheck::dcMismatch;
}
