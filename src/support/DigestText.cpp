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

bool isWordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'
           || static_cast<unsigned char>(c) >= 0x80;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

// The spaces a web page or a word processor puts around a copied digest
// that are no ASCII space: no-break (U+00A0, U+202F), zero-width (U+200B to
// U+200D, U+2060) and the byte-order mark (U+FEFF). Each becomes a space.
std::string plainSpaces(const std::string& text)
{
    static constexpr std::array<std::string_view, 8> wide = {
        "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x81\xA0", "\xEF\xBB\xBF",
        "\xE2\x80\x89",  // a thin space
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            for (const std::string_view space : wide)
                if (std::string_view(text).substr(i, space.size()) == space) {
                    out += ' ';
                    i += space.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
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
            if (auto found = DigestOfWord(digits))
                return found;
    }
    return std::nullopt;
}

// The words of the text: runs of letters, digits and '_' (and of any
// character beyond ASCII), with '-' inside a run kept, so that "SHA-256" and
// "SHA3-256" are one word each.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size()
               && (isWordChar(text[end]) || (text[end] == '-' && end + 1 < text.size() && isWordChar(text[end + 1]))))
            ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// The one digest a text holds among other words (a sentence, a table row, a
// label before it, a piece of JSON): the only word of hex digits of a
// kind's length, or the same digest each time it appears; and the kind a
// label in the text says, when every label there says the same one and
// that kind has the digest's length. Two different digests, or labels of
// two kinds, hold none: which one the person meant is not known.
// Words that say a digest is near.
bool isDigestWord(std::string_view word)
{
    static constexpr std::string_view words[] = {"checksum", "checksums", "hash", "hashes", "digest",
                                                 "digests",  "sum",       "sums", "hashsum", "fingerprint"};
    const std::string plain = lowered(word);
    return std::find(std::begin(words), std::end(words), plain) != std::end(words);
}

std::optional<TFoundDigest> amongWords(std::string_view text)
{
    std::optional<TFoundDigest> found;
    std::optional<TDigestKind> labelled;
    bool labelsDiffer = false;
    bool spokenOf = false;
    std::size_t count = 0;
    for (const std::string_view word : wordsOf(text)) {
        spokenOf = spokenOf || isDigestWord(word);
        if (auto digest = DigestOfWord(word)) {
            if (found && found->Hex != digest->Hex)
                return std::nullopt;
            found = std::move(digest);
            continue;
        }
        ++count;  // the words beside the digest
        // A label glued to its digest by a colon was split from it above;
        // "sha256" in "sha256:HEX" is a word of its own.
        if (const auto kind = DigestKindOfLabel(word)) {
            if (labelled && *labelled != *kind)
                labelsDiffer = true;
            labelled = kind;
        }
    }
    if (!found)
        return std::nullopt;
    // Among other words, a string of hex digits is a digest only where the
    // text says it is one (a label, "checksum", "hash"), or in a table's
    // row: a commit's hash or an identifier quoted in a message is none,
    // and a cross for it would call a good file bad.
    const bool row = text.find('\t') != std::string_view::npos && text.find('\n') == std::string_view::npos;
    if (count > 0 && !labelled && !spokenOf && !row)
        return std::nullopt;
    if (labelled && !labelsDiffer && 2 * DigestSize(*labelled) == found->Hex.size())
        found->Kinds = {*labelled};
    return found;
}

}  // namespace

std::optional<TFoundDigest> DigestOfWord(std::string_view word)
{
    if (word.empty() || !std::all_of(word.begin(), word.end(), isHex))
        return std::nullopt;
    std::vector<TDigestKind> kinds = KindsOfLength(word.size());
    if (kinds.empty())
        return std::nullopt;
    return TFoundDigest{std::move(kinds), lowered(word)};
}

std::optional<TFoundDigest> DigestOfWord(std::string_view word, TDigestKind kind)
{
    if (word.size() != 2 * DigestSize(kind) || !std::all_of(word.begin(), word.end(), isHex))
        return std::nullopt;
    return TFoundDigest{{kind}, lowered(word)};
}

std::optional<TDigestKind> DigestKindOfLabel(std::string_view label)
{
    std::string plain;
    for (const char c : label)
        if (c != '-' && c != '_')
            plain += lower(c);
    struct Name {
        const char* plain;
        TDigestKind kind;
    };
    static constexpr Name names[] = {
        {"md5", TDigestKind::dkMd5},           {"sha1", TDigestKind::dkSha1},
        {"sha224", TDigestKind::dkSha224},     {"sha2224", TDigestKind::dkSha224},
        {"sha256", TDigestKind::dkSha256},     {"sha2256", TDigestKind::dkSha256},
        {"sha384", TDigestKind::dkSha384},     {"sha2384", TDigestKind::dkSha384},
        {"sha512", TDigestKind::dkSha512},     {"sha2512", TDigestKind::dkSha512},
        {"sha3256", TDigestKind::dkSha3_256},  {"sha3512", TDigestKind::dkSha3_512},
        {"blake2b", TDigestKind::dkBlake2b},   {"blake2b512", TDigestKind::dkBlake2b},
        {"b2", TDigestKind::dkBlake2b},
    };
    for (const Name& name : names)
        if (plain == name.plain)
            return name.kind;
    return std::nullopt;
}

std::optional<TFoundDigest> FindDigest(const std::string& text)
{
    const std::string plain = plainSpaces(text);
    const std::string_view whole = trimmed(plain);
    if (whole.empty())
        return std::nullopt;
    if (auto found = grouped(whole))
        return found;
    return amongWords(whole);
}

TDigestMatch MatchDigest(const TFoundDigest& found, const TDigests& computed)
{
    bool allComputed = true;
    for (const TDigestKind kind : found.Kinds) {
        const auto own = computed.find(kind);
        if (own == computed.end() || own->second.empty()) {
            allComputed = false;
            continue;
        }
        if (lowered(own->second) == found.Hex)
            return {TDigestCheck::dcMatch, {kind}};
    }
    if (!allComputed || found.Kinds.empty())
        return {};
    return {TDigestCheck::dcMismatch, found.Kinds};
}

std::vector<TDigestKind> MissingKinds(const TFoundDigest& found, const TDigests& computed)
{
    std::vector<TDigestKind> missing;
    for (const TDigestKind kind : found.Kinds) {
        const auto own = computed.find(kind);
        if (own == computed.end() || own->second.empty())
            missing.push_back(kind);
    }
    return missing;
}
