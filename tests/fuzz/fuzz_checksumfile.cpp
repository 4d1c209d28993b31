// libFuzzer target: arbitrary bytes read as a checksum file and as the
// clipboard's text, under AddressSanitizer and UndefinedBehaviorSanitizer,
// with these checks on every input:
// - every entry holds a lowercase digest of a known length and a name;
// - the digests a listed name gets are among its entries, one per kind;
// - the round trip: the entries written back as sum-tool lines (escaped
//   where the name needs it) read back as exactly the same entries;
// - a digest found in the text as the clipboard's is well formed.

#include "ChecksumFile.h"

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
    const auto again = DigestOfWord(digest.Hex);
    return again && *again == digest;
}

std::string lineOf(const TChecksumEntry& entry)
{
    std::string name;
    bool escaped = false;
    for (const char c : entry.Name) {
        if (c == '\\' || c == '\n' || c == '\r') {
            escaped = true;
            name += '\\';
            name += c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        } else {
            name += c;
        }
    }
    return (escaped ? "\\" : "") + entry.Digest.Hex + "  " + name + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TChecksumList list = ParseChecksumFile(text);

    std::string written;
    for (const TChecksumEntry& entry : list.Entries) {
        Check(wellFormed(entry.Digest), "an entry's digest is not well formed");
        Check(!entry.Name.empty(), "an entry has no name");
        written += lineOf(entry);

        const std::string name(LastPathPart(entry.Name));
        const auto digests = DigestsFor(list, name);
        for (std::size_t i = 0; i < digests.size(); ++i) {
            bool listed = false;
            for (const TChecksumEntry& other : list.Entries)
                listed = listed || (other.Digest == digests[i] && LastPathPart(other.Name) == name);
            Check(listed, "a digest given for a name is not listed for it");
            for (std::size_t j = 0; j < i; ++j)
                Check(digests[j].Kind != digests[i].Kind, "two digests of one kind given for a name");
        }
    }
    Check(ParseChecksumFile(written).Entries == list.Entries, "the entries written back read differently");

    if (const auto found = FindDigest(text))
        Check(wellFormed(*found), "the clipboard's digest is not well formed");
    return 0;
}
