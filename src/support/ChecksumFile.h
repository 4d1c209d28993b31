#pragma once
// The checksum files that downloads publish beside their files (SHA256SUMS,
// b2sums.txt, FILE.sha256, FILE.DIGESTS, ...) and the sums tools print:
// their lines read into entries, and the digests they give for one file.
// Knows nothing of files or windows: the caller hands the bytes over, piece
// by piece as it reads them.

#include "DigestText.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TChecksumEntry {
    TFoundDigest Digest;
    // As the list gives it, unescaped: maybe with a path. Empty for a digest
    // a list gives alone, which is of the file the list is named after.
    std::string Name;
    // The name came escaped, as coreutils writes names on a system where a
    // backslash is a character of a name and not a separator.
    bool Escaped = false;
    friend bool operator==(const TChecksumEntry&, const TChecksumEntry&) = default;
};

struct TChecksumList {
    std::vector<TChecksumEntry> Entries;
    // Names the list gives only sums that prove nothing of a file (CRC32,
    // cksum's CRC): SFV files, cksum's lines, 7-Zip's CRC table.
    std::vector<std::string> OtherSums;
    // The lines came inside a PGP clear-signed wrapper; its signature is not
    // checked.
    bool Signed = false;
};

// Lines longer than this are no entry: no tool writes them.
inline constexpr std::size_t ChecksumLineLimit = 64 * 1024;

// Reads a checksum file's bytes as they come, in any of the forms the sums
// tools write and people save:
// - "DIGEST  NAME", "DIGEST *NAME", "DIGEST ^NAME", a single space or a tab
//   between them, and trailing spaces; a line that starts with a backslash
//   has its name escaped as coreutils escapes it ("\\", "\n", "\r");
//   "DIGEST" alone on its line;
// - BSD tags, "SHA256 (NAME) = DIGEST", and OpenSSL's "SHA2-256(NAME)= DIGEST"
//   and "SHA256(NAME)= DIGEST";
// - certutil's "SHA256 hash of NAME:" over the digest's line; Get-FileHash's
//   table and its list of "Algorithm : ...", "Hash : ...", "Path : ...";
//   7-Zip's table under its "SHA256 ... Size Name" header; gpg --print-md's
//   "NAME: GROUPS" over one or more lines; hashdeep's columns;
// - "# BLAKE2B HASH"-like section headers, which say the kind of the lines
//   below them;
// - several kinds of digest in one file; LF, CR LF and NUL line ends; a
//   UTF-8 byte-order mark; UTF-16 (little or big endian) after its byte-order
//   mark; comment lines starting with '#'; empty lines;
// - a PGP clear-signed wrapper: the header skipped, dash-escaped lines
//   ("- ...") taken back, the signature block and what follows it ignored.
// A label, a tag, a section header or the list's own name decides a digest's
// kind; a digest that none of them names may be any kind of its length. Any
// other line is skipped; nothing in the bytes can make it fail, and it keeps
// no more than the entries it is asked to keep and one line.
class TChecksumReader {
public:
    // The list's own file name, whose words may say the kind of its digests
    // (SHA512SUMS, b2sums.txt, x.iso.sha3-256); the entries it keeps: those
    // whose name keep() takes, and every digest given alone (all when no
    // keep is given).
    explicit TChecksumReader(std::string_view listName = {},
                             std::function<bool(std::string_view name)> keep = nullptr);
    ~TChecksumReader();
    TChecksumReader(const TChecksumReader&) = delete;
    TChecksumReader& operator=(const TChecksumReader&) = delete;

    void Feed(std::string_view bytes);
    // The bytes are over: the list.
    TChecksumList End();

private:
    struct State;
    std::unique_ptr<State> m;
};

// The whole text at once.
TChecksumList ParseChecksumFile(std::string_view text, std::string_view listName = {});

// The kind a list's file name says its digests are: "SHA256SUMS",
// "sha512sum.txt", "SHASUMS256.txt", "b2sums.txt", "x.iso.sha3-256",
// "CHECKSUM.SHA256-x.iso", "x-SHA512SUM.txt"; none when it names no kind,
// or more than one. The file's own name in it is passed over.
std::optional<TDigestKind> KindOfListName(std::string_view listName, std::string_view fileName = {});

// What a name beside the file says it is: a list named after the file (the
// file's name, then only digest words: FILE.sha256, FILE.DIGESTS,
// FILE-SHA512SUM.txt, FILE.sha256.txt); a list by its own name, whose first
// or last word speaks of sums, digests or checksums (SHA256SUMS,
// sha256sum.txt, SHASUMS256.txt, checksums.txt, NAME_SHA256SUMS,
// CHECKSUM.SHA256-NAME, SHA256, OTHER.iso.sha256), in any case, ".txt" or
// not; or neither (a signature, a download of its own).
enum class TListName { lnNone, lnNamedAfterFile, lnList };
TListName ListNameOf(std::string_view entry, std::string_view fileName);

// The last part of a path: after the last '/' or '\', which both separate
// parts in the names checksum files give.
std::string_view LastPathPart(std::string_view name);

// How entries name the file: its name, and its place relative to the
// list's folder ("linux-amd64/x"; its name alone when it lies beside the list
// or elsewhere), with '/' between parts; and the form names are compared in
// besides their bytes (Unicode's composed form), if any.
struct TFileNaming {
    std::string Name;
    std::string Place;
    std::function<std::string(std::string_view)> Normal = nullptr;
};

// Whether an entry's name is the file's base name, as a list may write it:
// its last part after '/', or after '\' (the separator of a list made on
// Windows) unless the name came escaped.
bool NamesBaseName(std::string_view name, bool escaped, const TFileNaming& file);

// The digests the list gives for the file: the entries whose path is the
// file's place relative to the list's folder, if any are; otherwise those
// whose last part is the file's name. A digest given alone counts when the
// list is named after the file. A digest listed twice alike is given once;
// two different ones of the same kinds (under two folders, or the file
// listed twice) are both given, for the caller to judge.
std::vector<TFoundDigest> DigestsFor(const TChecksumList& list, const TFileNaming& file, bool namedAfterFile = false);
inline std::vector<TFoundDigest> DigestsFor(const TChecksumList& list, const std::string& fileName,
                                            bool namedAfterFile = false)
{
    return DigestsFor(list, TFileNaming{fileName, fileName}, namedAfterFile);
}
