#pragma once
// The checksum files a download's page publishes beside the file (MD5SUMS,
// SHA256SUMS, FILE.sha256, ...): found by name in the file's folder and read
// for the digests they give the file.

#include "DigestText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one checksum file says of the file.
struct TListedDigests {
    std::string Source;                 // the checksum file's name in the folder
    std::string Path;                   // the checksum file itself, folder and name
    std::vector<TFoundDigest> Digests;  // the digests it gives the file, one per kind
    bool Signed = false;                // in a PGP wrapper whose signature nobody checked
};

// A checksum file is a list of lines, never a download of its own: larger
// files are not read at all. Of a folder's lists, only so many that name the
// file are taken, and the lists not named after the file are read up to so
// many bytes in all; what is no regular file, is too large, or names another
// file counts toward neither, and the lists named after the file are always
// read, so that a full Downloads folder hides none that matters.
// A mirror's list of every file it holds runs to tens of megabytes; it is
// read as a stream, keeping only the lines for the file.
inline constexpr std::int64_t ChecksumFileLimit = 64ll << 20;
inline constexpr std::size_t ChecksumFilesRead = 32;
inline constexpr std::int64_t ChecksumBytesRead = 2 * ChecksumFileLimit;

// Whether a name in the file's folder is one a checksum file for it goes by
// (ListNameOf): named after the file, or a list by its own name.
bool MayListDigestsOf(const std::string& entry, const std::string& fileName);

// Looks in the folder for the checksum files that may list the file and
// reads them as streams: only regular files (a link to one counts), at most
// ChecksumFileLimit bytes each, within the bounds above, and nothing else is
// ever opened, so a FIFO, a device or a link that loops is passed over and
// nothing waits. Gives the files that name the file with at least one
// digest, the files of its own name first, then by name; a file that cannot
// be read gives nothing.
std::vector<TListedDigests> ListedDigestsBeside(const std::string& folder, const std::string& fileName);

// What one file, read once under the same rules as a checksum file (a
// regular file of at most ChecksumFileLimit bytes), says of the file at
// filePath (by its place below the list's folder, or its name): its digests
// for the file (none when it names it with no digest, is no list, or cannot
// be read; its source is its name, its path the one given), and whether it
// names the file with sums that prove nothing (CRC) only.
struct TGivenList {
    std::optional<TListedDigests> Listed;
    bool OnlyOtherSums = false;
};
TGivenList ReadGivenList(const std::string& path, const std::string& filePath);

// Whether the file is a checksum list, by its name or by its content (a
// regular file of at most ChecksumFileLimit bytes whose first ListSniffSize
// bytes hold an entry): a list is what a download is checked against, never
// a file to compare it with.
inline constexpr std::int64_t ListSniffSize = 1 << 20;
bool IsChecksumList(const std::string& path);
