// libFuzzer target: arbitrary bytes read as a checksum file (under one of a
// few list names, which may say the kind) and as the clipboard's text, under
// AddressSanitizer and UndefinedBehaviorSanitizer, with these checks on
// every input:
// - every entry holds a lowercase digest whose kinds all have its length;
// - read in pieces, the bytes give the same entries as read whole;
// - the digests a listed name gets are among its entries;
// - the verdict: a source disagrees only through a digest it gives this very
//   name that every kind it may be was computed for and none matched; it
//   agrees only under a kind whose computed digest one of them equals; with
//   nothing computed it says nothing;
// - the round trip: the entries written back as the sums tools write them
//   (tagged where the kind is known, escaped where the name needs it) read
//   back as exactly the same entries;
// - a digest found in the text as the clipboard's is well formed.

#include "ChecksumFile.h"
#include "Sayings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_checksumfile: %s\n", what);
        std::abort();
    }
}

bool wellFormed(const TFoundDigest& digest)
{
    if (digest.Kinds.empty())
        return false;
    for (const TDigestKind kind : digest.Kinds)
        if (digest.Hex.size() != 2 * DigestSize(kind))
            return false;
    return std::all_of(digest.Hex.begin(), digest.Hex.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Names the writer below can write back unchanged: no blanks at either end
// (the reader drops those) and no control characters but the line ends the
// escape covers.
bool writable(const std::string& name)
{
    // A digest given alone has no name to tag.
    if (name.empty() || name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\r'; });
}

// The tag coreutils writes for a kind.
const char* tagOf(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        return "MD5";
    case TDigestKind::dkSha1:
        return "SHA1";
    case TDigestKind::dkSha224:
        return "SHA224";
    case TDigestKind::dkSha256:
        return "SHA256";
    case TDigestKind::dkSha384:
        return "SHA384";
    case TDigestKind::dkSha512:
        return "SHA512";
    case TDigestKind::dkSha3_256:
        return "SHA3-256";
    case TDigestKind::dkSha3_512:
        return "SHA3-512";
    case TDigestKind::dkBlake2b:
        return "BLAKE2b";
    }
    return "";
}

std::string lineOf(const TChecksumEntry& entry)
{
    // As it came: escaped by the sums tools, or as written on Windows.
    std::string name;
    for (const char c : entry.Name) {
        if (entry.Escaped && (c == '\\' || c == '\n' || c == '\r')) {
            name += '\\';
            name += c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        } else {
            name += c;
        }
    }
    std::string line = entry.Escaped ? "\\" : "";
    if (entry.Digest.Kinds.size() == 1)
        line += std::string(tagOf(entry.Digest.Kinds.front())) + " (" + name + ") = " + entry.Digest.Hex;
    else
        line += entry.Digest.Hex + "  " + name;
    return line + "\n";
}

// The verdict's rules, checked against what the sayings found.
void checkJudgement(const std::vector<TFoundDigest>& digests, const TDigests& computed)
{
    const TJudgement judged = JudgeDigests(digests, computed);
    if (computed.empty())
        Check(!judged.Agrees, "a source judged with nothing computed");
    if (judged.Agrees == false) {
        const bool givenAndTried = std::any_of(digests.begin(), digests.end(), [&](const TFoundDigest& d) {
            return std::all_of(d.Kinds.begin(), d.Kinds.end(), [&](TDigestKind kind) {
                const auto own = computed.find(kind);
                return own != computed.end() && !own->second.empty() && own->second != d.Hex;
            });
        });
        Check(givenAndTried, "red without a digest of the file tried under every kind it may be");
    }
    if (judged.Agrees == true) {
        Check(!judged.Kinds.empty(), "green naming no kind");
        for (const TDigestKind kind : judged.Kinds) {
            const auto own = computed.find(kind);
            Check(own != computed.end() && std::any_of(digests.begin(), digests.end(), [&](const TFoundDigest& d) {
                      return d.Hex == own->second
                             && std::find(d.Kinds.begin(), d.Kinds.end(), kind) != d.Kinds.end();
                  }),
                  "green under a kind no digest of the file matched");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr const char* listNames[] = {"", "SHA256SUMS", "b2sums.txt", "x.sha3-256", "CHECKSUM", "MD5SUMS"};
    if (size == 0)
        return 0;
    const char* listName = listNames[data[0] % std::size(listNames)];
    const unsigned pieceSize = 1 + data[0] / 8;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TChecksumList list = ParseChecksumFile(text, listName);

    TChecksumReader reader(listName);
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
        reader.Feed(std::string_view(text).substr(at, pieceSize));
    Check(reader.End().Entries == list.Entries, "read in pieces, the entries differ");

    std::string written;
    bool allWritable = true;
    for (const TChecksumEntry& entry : list.Entries) {
        Check(wellFormed(entry.Digest), "an entry's digest is not well formed");
        // Written as it came, a name that ends with a carriage return would
        // lose it to the line's end.
        allWritable = allWritable && writable(entry.Name)
                      && (entry.Escaped || (entry.Name.find('\n') == std::string::npos && entry.Name.back() != '\r'));
        written += lineOf(entry);

        const std::string name(LastPathPart(entry.Name));
        const auto digests = DigestsFor(list, name);
        for (const TFoundDigest& digest : digests) {
            bool listed = false;
            for (const TChecksumEntry& other : list.Entries)
                listed = listed || (other.Digest == digest && LastPathPart(other.Name) == name);
            Check(listed || name.empty(), "a digest given for a name is not listed for it");
        }
        // Nothing computed; the first digest's own first kind matching and
        // every other kind something else; every kind something else.
        checkJudgement(digests, {});
        if (!digests.empty()) {
            TDigests computed;
            for (const TDigestKind kind : AllDigestKinds)
                computed[kind] = std::string(2 * DigestSize(kind), 'f');
            checkJudgement(digests, computed);
            computed[digests.front().Kinds.front()] = digests.front().Hex;
            checkJudgement(digests, computed);
        }
    }
    if (allWritable)
        Check(ParseChecksumFile(written).Entries == list.Entries, "the entries written back read differently");

    if (const auto found = FindDigest(text))
        Check(wellFormed(*found), "the clipboard's digest is not well formed");
    return 0;
}
