#include "ChecksumFile.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view SignedStart = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view SignatureStart = "-----BEGIN PGP SIGNATURE-----";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The lines, without their ends (LF or CR LF).
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// A name the tool escaped: "\\", "\n" and "\r" stand for their characters;
// any other backslash makes the line none of its.
std::optional<std::string> unescaped(std::string_view name)
{
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            plain += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            plain += '\\';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return plain;
}

std::optional<TChecksumEntry> bsdLine(std::string_view line)
{
    const std::size_t open = line.find(" (");
    const std::size_t close = line.rfind(") = ");
    // A name of no characters names no file.
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 2)
        return std::nullopt;
    const auto kind = DigestKindOfTag(line.substr(0, open));
    const auto digest = DigestOfWord(line.substr(close + 4));
    if (!kind || !digest || digest->Kind != *kind)
        return std::nullopt;
    return TChecksumEntry{*digest, std::string(line.substr(open + 2, close - open - 2))};
}

std::optional<TChecksumEntry> gnuLine(std::string_view line)
{
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const auto digest = DigestOfWord(line.substr(0, space));
    if (!digest)
        return std::nullopt;
    std::string_view name = line.substr(space + 1);
    // The mode: a second space for text, '*' for binary; none is taken too.
    if (!name.empty() && (name[0] == ' ' || name[0] == '*'))
        name.remove_prefix(1);
    if (name.empty())
        return std::nullopt;
    return TChecksumEntry{*digest, std::string(name)};
}

std::optional<TChecksumEntry> entryOf(std::string_view line)
{
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped)
        line.remove_prefix(1);
    auto entry = bsdLine(line);
    if (!entry)
        entry = gnuLine(line);
    if (entry && escaped) {
        const auto name = unescaped(entry->Name);
        if (!name)
            return std::nullopt;
        entry->Name = *name;
    }
    return entry;
}

}  // namespace

std::string_view LastPathPart(std::string_view name)
{
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

TChecksumList ParseChecksumFile(std::string_view text)
{
    TChecksumList list;
    if (startsWith(text, ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    std::vector<std::string_view> lines = linesOf(text);

    // A clear-signed file: the armour's header lines up to the first empty
    // one, then the signed text up to the signature.
    const auto first = std::find_if(lines.begin(), lines.end(), [](std::string_view l) { return !l.empty(); });
    if (first != lines.end() && *first == SignedStart) {
        list.Signed = true;
        auto body = std::find(first, lines.end(), std::string_view());
        if (body != lines.end())
            ++body;
        const auto end = std::find(body, lines.end(), SignatureStart);
        std::vector<std::string_view> signedLines(body, end);
        for (std::string_view& line : signedLines)
            if (startsWith(line, "- "))
                line.remove_prefix(2);
        lines = std::move(signedLines);
    }

    for (const std::string_view line : lines) {
        if (line.empty() || line[0] == '#')
            continue;
        if (auto entry = entryOf(line))
            list.Entries.push_back(std::move(*entry));
    }
    return list;
}

std::vector<TFoundDigest> DigestsFor(const TChecksumList& list, const std::string& fileName)
{
    std::vector<TFoundDigest> found;
    std::vector<TDigestKind> contradicted;
    for (const TChecksumEntry& entry : list.Entries) {
        if (fileName.empty() || LastPathPart(entry.Name) != fileName)
            continue;
        const TDigestKind kind = entry.Digest.Kind;
        const auto same = std::find_if(found.begin(), found.end(), [kind](const TFoundDigest& d) { return d.Kind == kind; });
        if (same == found.end())
            found.push_back(entry.Digest);
        else if (same->Hex != entry.Digest.Hex)
            contradicted.push_back(kind);
    }
    std::erase_if(found, [&](const TFoundDigest& d) {
        return std::find(contradicted.begin(), contradicted.end(), d.Kind) != contradicted.end();
    });
    return found;
}
