#include "ChecksumFiles.h"

#include "ChecksumFile.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "SysUtils.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace {

// Whether the name ends with the text and holds more before it.
bool endsWith(std::string_view name, std::string_view end)
{
    return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
}

// FILE.md5 and its kin: named after the file itself.
bool namedAfter(const std::string& entry, const std::string& fileName)
{
    if (entry.size() <= fileName.size() || entry.compare(0, fileName.size(), fileName) != 0)
        return false;
    const std::string extension = LowerCase(entry.substr(fileName.size()));
    return extension == ".md5" || extension == ".sha1" || extension == ".sha256" || extension == ".sha512";
}

// The whole file, when it is a regular file of at most the limit; nothing
// otherwise. The stream refuses anything else before opening it.
bool readSmallFile(const std::string& path, std::string& text)
{
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        if (stream.Size() > ChecksumFileLimit)
            return false;
        // The size may be less than the file holds (a virtual file system):
        // one byte past the limit tells a file that is too large.
        text.assign(static_cast<std::size_t>(ChecksumFileLimit) + 1, '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            const std::int32_t piece = stream.Read(text.data() + got, static_cast<std::int32_t>(text.size() - got));
            if (piece <= 0)
                break;
            got += static_cast<std::size_t>(piece);
        }
        if (got > static_cast<std::size_t>(ChecksumFileLimit))
            return false;
        text.resize(got);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What the file at the path says of the file of that name; bytes, how much
// of it was read.
std::optional<TListedDigests> listedIn(const std::string& path, const std::string& fileName, std::int64_t& bytes)
{
    std::string text;
    if (!readSmallFile(path, text))
        return std::nullopt;
    bytes = static_cast<std::int64_t>(text.size());
    const TChecksumList list = ParseChecksumFile(text);
    std::vector<TFoundDigest> digests = DigestsFor(list, fileName);
    if (digests.empty())
        return std::nullopt;
    return TListedDigests{ExtractFileName(path), path, std::move(digests), list.Signed};
}

}  // namespace

bool MayListDigestsOf(const std::string& entry, const std::string& fileName)
{
    if (entry.empty() || entry == fileName)
        return false;
    if (namedAfter(entry, fileName))
        return true;
    const std::string lower = LowerCase(entry);
    for (const std::string_view list : {"md5sums", "sha1sums", "sha256sums", "sha512sums", "checksum"})
        if (lower == list)
            return true;
    return endsWith(lower, ".md5") || endsWith(lower, ".sha256") || endsWith(lower, "-checksum");
}

std::vector<TListedDigests> ListedDigestsBeside(const std::string& folder, const std::string& fileName)
{
    std::vector<std::string> names = FolderEntries(folder);
    std::erase_if(names, [&fileName](const std::string& name) { return !MayListDigestsOf(name, fileName); });
    // The files of the file's own name say most surely that they are about
    // it, so they are read first, and always.
    std::sort(names.begin(), names.end(), [&fileName](const std::string& a, const std::string& b) {
        const bool ownA = namedAfter(a, fileName);
        const bool ownB = namedAfter(b, fileName);
        return ownA != ownB ? ownA : a < b;
    });

    std::vector<TListedDigests> found;
    std::int64_t bytesLeft = ChecksumBytesRead;
    const std::string prefix = folder.empty() ? std::string() : IncludeTrailingPathDelimiter(folder);
    for (const std::string& name : names) {
        const bool own = namedAfter(name, fileName);
        if (!own && (found.size() >= ChecksumFilesRead || bytesLeft <= 0))
            break;  // the rest are not named after the file either: they sort last
        std::int64_t bytes = 0;
        auto listed = listedIn(prefix + name, fileName, bytes);
        if (!own)
            bytesLeft -= bytes;
        if (listed)
            found.push_back(std::move(*listed));
    }
    return found;
}

std::optional<TListedDigests> ListedDigestsIn(const std::string& path, const std::string& fileName)
{
    std::int64_t bytes = 0;
    return listedIn(path, fileName, bytes);
}
