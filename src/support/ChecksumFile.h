#pragma once
// The checksum files that downloads publish beside their files (MD5SUMS,
// SHA256SUMS, FILE.sha256, ...): their lines read into entries, and the
// digests they give for one file. Knows nothing of files or windows: the
// caller reads at most a bounded number of bytes and hands them over.

#include "DigestText.h"

#include <string>
#include <string_view>
#include <vector>

struct TChecksumEntry {
    TFoundDigest Digest;
    std::string Name;  // as the line gives it, unescaped: maybe with a path
    friend bool operator==(const TChecksumEntry&, const TChecksumEntry&) = default;
};

struct TChecksumList {
    std::vector<TChecksumEntry> Entries;
    // The lines came inside a PGP clear-signed wrapper; its signature is not
    // checked.
    bool Signed = false;
};

// Reads the lines of a checksum file, of any of the forms the sum tools
// write and read:
// - "DIGEST  NAME" and "DIGEST *NAME" (text and binary), and a single space;
//   a line that starts with a backslash has its name escaped ("\\" for a
//   backslash, "\n" for a line feed, "\r" for a carriage return);
// - BSD tag lines, "SHA256 (NAME) = DIGEST", the tag naming the digest's
//   length;
// - several kinds of digest in one file;
// - CR LF line ends, a UTF-8 byte-order mark, comment lines starting with
//   '#', and empty lines;
// - a PGP clear-signed wrapper: the header skipped, dash-escaped lines
//   ("- ...") taken back, the signature block ignored.
// Any other line is skipped; nothing in the text can make it fail.
TChecksumList ParseChecksumFile(std::string_view text);

// The last part of a path: after the last '/' or '\', which both separate
// parts in the names checksum files give.
std::string_view LastPathPart(std::string_view name);

// The digests the list gives for the file of this name: an entry's name is
// matched by its last part ('/' and '\' both separate parts, "./" leads
// nowhere). A kind of digest listed for the name with two different values
// gives nothing: the list contradicts itself.
std::vector<TFoundDigest> DigestsFor(const TChecksumList& list, const std::string& fileName);
