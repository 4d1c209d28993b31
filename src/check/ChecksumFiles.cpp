#include "ChecksumFiles.h"

#include "ChecksumFile.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "SysUtils.h"
#include "TextNormal.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>

namespace {

bool namedAfter(const std::string& entry, const std::string& fileName)
{
    return ListNameOf(entry, fileName) == TListName::lnNamedAfterFile;
}

// The list at the path, read as a stream when it is a regular file of at
// most the limit (the stream refuses anything else before opening it),
// keeping only its entries that keep() takes; nothing for anything else.
// Bytes: how much of it was read.
std::optional<TChecksumList> readList(const std::string& path, std::function<bool(std::string_view)> keep,
                                      std::int64_t& bytes, std::int64_t upTo = ChecksumFileLimit)
{
    TChecksumReader reader(ExtractFileName(path), std::move(keep));
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        if (stream.Size() > ChecksumFileLimit)
            return std::nullopt;
        // The size may be less than the file holds (a virtual file system):
        // the limit counts what is read.
        std::string piece(1 << 20, '\0');
        for (;;) {
            const std::int32_t got = stream.Read(piece.data(), static_cast<std::int32_t>(piece.size()));
            if (got <= 0)
                break;
            bytes += got;
            if (bytes > ChecksumFileLimit)
                return std::nullopt;
            reader.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
            if (bytes >= upTo)
                break;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return reader.End();
}

// How the list names the file: by its name, and by its place relative to
// the list's folder when it lies below it; in Unicode's composed form too.
TFileNaming namingIn(const std::string& listPath, const std::string& filePath)
{
    TFileNaming naming{ExtractFileName(filePath), ExtractFileName(filePath), ComposedText};
    const std::string folder = IncludeTrailingPathDelimiter(ExtractFilePath(listPath));
    if (!ExtractFilePath(listPath).empty() && filePath.size() > folder.size() && filePath.compare(0, folder.size(), folder) == 0) {
        naming.Place = filePath.substr(folder.size());
        std::replace(naming.Place.begin(), naming.Place.end(), PathDelim, '/');
    }
    return naming;
}

// The list's entries that may name the file: those of its base name.
std::function<bool(std::string_view)> keepFor(const TFileNaming& naming)
{
    return [naming](std::string_view name) { return NamesBaseName(name, false, naming); };
}

// What the list at the path says of the file: only its entries for the file
// are kept.
TGivenList givenIn(const std::string& path, const std::string& filePath, bool namedAfterFile, std::int64_t& bytes)
{
    const TFileNaming naming = namingIn(path, filePath);
    const auto list = readList(path, keepFor(naming), bytes);
    if (!list)
        return {};
    TGivenList given;
    given.OnlyOtherSums = !list->OtherSums.empty();
    std::vector<TFoundDigest> digests = DigestsFor(*list, naming, namedAfterFile);
    if (!digests.empty())
        given.Listed = TListedDigests{ExtractFileName(path), path, std::move(digests), list->Signed};
    return given;
}

}  // namespace

bool MayListDigestsOf(const std::string& entry, const std::string& fileName)
{
    return ListNameOf(entry, fileName) != TListName::lnNone;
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
        auto listed = givenIn(prefix + name, prefix + fileName, own, bytes).Listed;
        if (!own)
            bytesLeft -= bytes;
        if (listed)
            found.push_back(std::move(*listed));
    }
    return found;
}

TGivenList ReadGivenList(const std::string& path, const std::string& filePath)
{
    std::int64_t bytes = 0;
    return givenIn(path, filePath, namedAfter(ExtractFileName(path), ExtractFileName(filePath)), bytes);
}

bool IsChecksumList(const std::string& path)
{
    if (ListNameOf(ExtractFileName(path), {}) != TListName::lnNone && IsRegularFile(path))
        return true;
    // By its content: a list of any name holds an entry, and its first
    // lines show one; a download of tens of megabytes is not read through to
    // say that it is none. No entry is kept: only whether there is one.
    bool any = false;
    std::int64_t bytes = 0;
    const auto list = readList(path, [&any](std::string_view) { any = true; return false; }, bytes, ListSniffSize);
    return list && (any || !list->Entries.empty() || !list->OtherSums.empty());
}
