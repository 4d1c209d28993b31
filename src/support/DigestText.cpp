#include "DigestText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct KindInfo {
    TDigestKind kind;
    std::size_t digits;
    const char* bsdTag;
};

constexpr std::array<KindInfo, 4> kinds = {{
    {TDigestKind::dkMd5, 32, "MD5"},
    {TDigestKind::dkSha1, 40, "SHA1"},
    {TDigestKind::dkSha256, 64, "SHA256"},
    {TDigestKind::dkSha512, 128, "SHA512"},
}};

std::optional<TFoundDigest> asDigest(std::string_view word)
{
    if (!std::all_of(word.begin(), word.end(), isHex))
        return std::nullopt;
    for (const KindInfo& info : kinds)
        if (word.size() == info.digits) {
            std::string lower(word);
            for (char& c : lower)
                if (c >= 'A' && c <= 'F')
                    c = static_cast<char>(c - 'A' + 'a');
            return TFoundDigest{info.kind, lower};
        }
    return std::nullopt;
}

// "TAG (NAME) = DIGEST": the tag names the kind, the name may hold anything,
// also " = ", so the digest is what follows the last one.
std::optional<TFoundDigest> bsdLine(std::string_view line)
{
    const std::size_t open = line.find(" (");
    const std::size_t equals = line.rfind(") = ");
    if (open == std::string_view::npos || equals == std::string_view::npos || equals < open)
        return std::nullopt;
    const std::string_view tag = line.substr(0, open);
    const auto found = asDigest(line.substr(equals + 4));
    if (!found)
        return std::nullopt;
    for (const KindInfo& info : kinds)
        if (info.kind == found->Kind && tag == info.bsdTag)
            return found;
    return std::nullopt;
}

// Groups of one size, 2 to 16 digits, one separator between each two.
std::optional<TFoundDigest> grouped(std::string_view text)
{
    for (const char separator : {' ', ':'}) {
        if (text.find(separator) == std::string_view::npos)
            continue;
        std::string digits;
        std::size_t groupSize = 0;
        bool regular = true;
        std::size_t start = 0;
        while (regular) {
            const std::size_t end = std::min(text.find(separator, start), text.size());
            const std::string_view group = text.substr(start, end - start);
            if (groupSize == 0)
                groupSize = group.size();
            regular = group.size() == groupSize && (groupSize == 2 || groupSize == 4 || groupSize == 8 || groupSize == 16)
                      && std::all_of(group.begin(), group.end(), isHex);
            digits += group;
            if (end == text.size())
                break;
            start = end + 1;
        }
        if (regular)
            if (auto found = asDigest(digits))
                return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TFoundDigest> DigestOfWord(std::string_view word)
{
    return asDigest(word);
}

std::optional<TDigestKind> DigestKindOfTag(std::string_view tag)
{
    for (const KindInfo& info : kinds)
        if (tag == info.bsdTag)
            return info.kind;
    return std::nullopt;
}

std::optional<TFoundDigest> FindDigest(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    if (first >= last)
        return std::nullopt;
    const std::string_view trimmed(&*first, static_cast<std::size_t>(last - first));

    if (auto found = grouped(trimmed))
        return found;
    const std::string_view line = trimmed.substr(0, trimmed.find_first_of("\r\n"));
    if (auto found = bsdLine(line))
        return found;
    // The digest alone, or the first word of the first line: a sum tool's
    // "DIGEST  NAME" or "DIGEST *NAME", copied from a terminal or a
    // published checksum file; a leading backslash marks a name the tool had
    // to escape.
    const std::size_t start = line[0] == '\\' ? 1 : 0;
    const auto end = std::find_if(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), isSpace);
    return asDigest(line.substr(start, static_cast<std::size_t>(end - line.begin()) - start));
}

TDigestCheck CompareDigest(const TFoundDigest& found, TDigestKind kind, const std::string& computed)
{
    if (found.Kind != kind || computed.empty())
        return TDigestCheck::dcNone;
    const auto own = asDigest(computed);
    return own && *own == found ? TDigestCheck::dcMatch : TDigestCheck::dcMismatch;
}

TDigestCheck CheckDigest(const std::string& shown, const std::string& clipboardText)
{
    const auto found = FindDigest(clipboardText);
    if (!found || found->Kind != TDigestKind::dkMd5)
        return TDigestCheck::dcNone;
    // Anything on show that is no digest (a failure's reason) matches nothing.
    const auto own = asDigest(shown);
    return own && *own == *found ? TDigestCheck::dcMatch : TDigestCheck::dcMismatch;
}
