#include "FileSystem.h"

#include "WinApi.h"

#include <winioctl.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

bool isSlash(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE)
           == CSTR_EQUAL;
}

// "\\?\" and "\??\", exactly so: the system takes what follows as it stands,
// without making a full path of it (no trailing dot or space is dropped, no
// device name is looked for).
bool isVerbatim(const std::wstring& name)
{
    return name.size() >= 4 && name[0] == L'\\' && (name[1] == L'\\' || name[1] == L'?') && name[2] == L'?'
           && name[3] == L'\\';
}

// "\\.\" and "\\?\" as a full path begins: the system's device namespace.
bool isDeviceNamespace(const std::wstring& path)
{
    return path.size() >= 4 && isSlash(path[0]) && isSlash(path[1]) && (path[2] == L'.' || path[2] == L'?')
           && isSlash(path[3]);
}

// Whether what follows "\\?\" or "\\.\" names a place in a file system:
// "C:\...", "UNC\server\share\...", "Volume{...}\...". Anything else there
// is a device or an object of the system's own ("pipe\...", "COM1",
// "PhysicalDrive0", "GLOBALROOT\...").
bool isFileSystemPlace(const std::wstring& rest);

// The UNC share names that are no share of files: "\\server\pipe\name"
// connects to a pipe as "\\.\pipe\name" does, on this machine too.
bool isUncFilePlace(const std::wstring& afterSlashes)
{
    const std::size_t serverEnd = afterSlashes.find_first_of(L"\\/");
    if (serverEnd == std::wstring::npos || serverEnd == 0)
        return false;
    const std::size_t shareEnd = afterSlashes.find_first_of(L"\\/", serverEnd + 1);
    const std::wstring share = afterSlashes.substr(serverEnd + 1, shareEnd == std::wstring::npos
                                                                      ? std::wstring::npos
                                                                      : shareEnd - serverEnd - 1);
    return !share.empty() && !sameNoCase(share, L"pipe") && !sameNoCase(share, L"mailslot");
}

bool isFileSystemPlace(const std::wstring& rest)
{
    if (rest.size() > 3 && iswalpha(rest[0]) && rest[1] == L':' && isSlash(rest[2]))
        return true;
    if (rest.size() > 4 && sameNoCase(rest.substr(0, 3), L"UNC") && isSlash(rest[3]))
        return isUncFilePlace(rest.substr(4));
    if (rest.size() > 7 && sameNoCase(rest.substr(0, 7), L"Volume{")) {
        const std::size_t close = rest.find(L'}');
        return close != std::wstring::npos && close + 2 < rest.size() && isSlash(rest[close + 1]);
    }
    return false;
}

// The last part of a name: after the last delimiter, or after a drive.
std::wstring lastPart(const std::wstring& name)
{
    std::size_t start = name.find_last_of(L"\\/");
    start = start == std::wstring::npos ? 0 : start + 1;
    if (start == 0 && name.size() >= 2 && name[1] == L':')
        start = 2;
    return name.substr(start);
}

// A reserved device name wherever the name stands, with any extension and
// any folder before it: "COM1", "nul.txt", "C:\dir\COM1.txt", "aux .log".
// Newer systems have narrowed the rule; the program keeps to the wide one,
// since a wrong guess here opens a device.
bool isDosDeviceName(const std::wstring& name)
{
    std::wstring base = lastPart(name);
    base = base.substr(0, base.find_first_of(L".:"));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
        if (sameNoCase(base, device))
            return true;
    if (base.size() == 4 && (sameNoCase(base.substr(0, 3), L"COM") || sameNoCase(base.substr(0, 3), L"LPT"))) {
        const wchar_t digit = base[3];
        // Superscript one, two and three count as digits here.
        return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
    }
    return false;
}

// The full path the system makes of a name that is not verbatim; empty when
// it cannot make one.
std::wstring fullPathOf(const std::wstring& name, DWORD& error)
{
    const DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        error = GetLastError();
        return {};
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        error = written == 0 ? GetLastError() : DWORD(ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    full.resize(written);
    return full;
}

// The folder's entry for the name, found by listing the folder rather than
// by asking the file. Only an entry that bears the name exactly counts: the
// listing drops a trailing dot from a verbatim name, which would find
// another file.
bool listedEntry(const std::wstring& path, WIN32_FIND_DATAW& entry)
{
    const std::wstring last = lastPart(path);
    if (last.empty() || last.find_first_of(L"*?<>\"") != std::wstring::npos)
        return false;
    const HANDLE find = FindFirstFileW(path.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return sameNoCase(entry.cFileName, last) || sameNoCase(entry.cAlternateFileName, last);
}

// Reparse tags of things that hold no data of a file: the host's special
// files as the Linux subsystem keeps them, sockets, application aliases.
// (Named as in the system's headers, which not every tool set carries.)
constexpr DWORD tagAfUnix = 0x80000023;
constexpr DWORD tagLxFifo = 0x80000024;
constexpr DWORD tagLxChr = 0x80000025;
constexpr DWORD tagLxBlk = 0x80000026;
constexpr DWORD tagAppExecLink = 0x8000001B;

// The target of a symbolic link, read from the link itself. Opening the
// link (not what it leads to) is an open of a file on a disk.
std::wstring linkTarget(const std::wstring& path)
{
    const HANDLE link = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (link == INVALID_HANDLE_VALUE)
        return {};
    std::vector<unsigned char> buffer(16 * 1024);
    DWORD got = 0;
    const BOOL read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &got, nullptr);
    CloseHandle(link);
    // The symbolic link's reparse data: tag, lengths, then the names.
    struct SymlinkData {
        ULONG tag;
        USHORT dataLength;
        USHORT reserved;
        USHORT substituteOffset;
        USHORT substituteLength;
        USHORT printOffset;
        USHORT printLength;
        ULONG flags;
    };
    if (!read || got < sizeof(SymlinkData))
        return {};
    SymlinkData head;
    std::memcpy(&head, buffer.data(), sizeof head);
    if (head.tag != IO_REPARSE_TAG_SYMLINK
        || sizeof head + std::size_t(head.substituteOffset) + head.substituteLength > got)
        return {};
    std::wstring target(head.substituteLength / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), buffer.data() + sizeof head + head.substituteOffset, head.substituteLength);
    if (target.empty())
        return {};
    const bool relative = head.flags & 1;  // SYMLINK_FLAG_RELATIVE
    if (!relative) {
        // "\??\C:\..." is the verbatim "\\?\C:\..." of the Windows API.
        if (target.rfind(L"\\??\\", 0) == 0)
            target[1] = L'\\';
        return target;
    }
    const std::size_t folderEnd = path.find_last_of(L'\\');
    if (folderEnd == std::wstring::npos)
        return {};
    // Relative to the link's folder. A full path is made of a name that is
    // not verbatim when it is looked at; in a verbatim one "." and ".." are
    // resolved here, since the system keeps them as they stand.
    const std::wstring joined = path.substr(0, folderEnd + 1) + target;
    const bool verbatimDrive = isVerbatim(joined) && joined.size() > 7 && joined[5] == L':' && joined[6] == L'\\';
    if (!verbatimDrive)
        return joined;
    std::vector<std::wstring> parts;
    std::size_t at = 7;
    while (at < joined.size()) {
        std::size_t end = joined.find(L'\\', at);
        if (end == std::wstring::npos)
            end = joined.size();
        const std::wstring part = joined.substr(at, end - at);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::wstring resolved = joined.substr(0, 7);
    for (std::size_t i = 0; i < parts.size(); ++i)
        resolved += (i ? L"\\" : L"") + parts[i];
    return resolved;
}

TNameLook seen(TNameKind kind, const std::wstring& path, DWORD error = ERROR_SUCCESS)
{
    TNameLook look;
    look.kind = kind;
    look.path = path;
    look.error = error;
    return look;
}

TNameLook lookAt(const std::wstring& name, int linksFollowed)
{
    if (name.empty())
        return seen(TNameKind::Unseen, name, ERROR_FILE_NOT_FOUND);
    std::wstring path = name;
    if (isVerbatim(name)) {
        if (!isFileSystemPlace(name.substr(4)))
            return seen(TNameKind::NotFile, name);
    } else {
        if (isDosDeviceName(name))
            return seen(TNameKind::NotFile, name);
        DWORD error = ERROR_SUCCESS;
        path = fullPathOf(name, error);
        if (path.empty())
            return seen(TNameKind::Unseen, name, error);
        // The system's own word that the name is a device ("\\.\COM1"), and
        // names in the device namespace as given ("\\.\pipe\x", "//./COM1").
        if (isDeviceNamespace(path)) {
            if (!isFileSystemPlace(path.substr(4)))
                return seen(TNameKind::NotFile, path);
        } else if (isSlash(path[0]) && isSlash(path[1]) && !isUncFilePlace(path.substr(2))) {
            return seen(TNameKind::NotFile, path);
        }
    }

    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
            return seen(TNameKind::Unseen, path, error);
        default:
            break;
        }
        // There, yet not to be described as a file: under Wine a FIFO, a
        // socket or a device of the host answers so, while its folder lists
        // it as an empty file.
        WIN32_FIND_DATAW entry{};
        if (listedEntry(path, entry))
            return seen(TNameKind::NotFile, path);
        return seen(TNameKind::Unseen, path, error);
    }
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return seen(TNameKind::NotFile, path);
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return seen(TNameKind::DiskFile, path);

    // A reparse point: the listing tells its kind.
    WIN32_FIND_DATAW entry{};
    if (!listedEntry(path, entry))
        return seen(TNameKind::NotFile, path);
    const DWORD tag = entry.dwReserved0;
    if (tag == IO_REPARSE_TAG_SYMLINK) {
        // Followed as opening would follow it, to see where it leads.
        if (linksFollowed >= 31)
            return seen(TNameKind::NotFile, path);
        const std::wstring target = linkTarget(path);
        if (target.empty())
            return seen(TNameKind::NotFile, path);
        TNameLook there = lookAt(target, linksFollowed + 1);
        if (there.kind == TNameKind::DiskFile)
            there.path = path;  // opened through the link, as named
        return there;
    }
    // Any other link (a mount point, a link of the Linux subsystem) and the
    // special files are refused; the rest are files whose data a filter
    // keeps (compressed, deduplicated, held in the cloud).
    if (IsReparseTagNameSurrogate(tag) || tag == tagAfUnix || tag == tagLxFifo || tag == tagLxChr
        || tag == tagLxBlk || tag == tagAppExecLink)
        return seen(TNameKind::NotFile, path);
    return seen(TNameKind::DiskFile, path);
}

}  // namespace

TNameLook LookAtName(const std::wstring& name)
{
    return lookAt(name, 0);
}

bool IsRegularFile(const std::string& fileName)
{
    std::wstring path;
    try {
        path = Utf16(fileName);
    } catch (const std::range_error&) {
        return false;
    }
    // Asked of a name dragged over the window, again and again: it must
    // never open what it asks about.
    return LookAtName(path).kind == TNameKind::DiskFile;
}

bool IsDiskFile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)
           && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ExpandFileName(const std::string& fileName)
{
    std::wstring name;
    try {
        name = Utf16(fileName);
    } catch (const std::range_error&) {
        return fileName;
    }
    // A verbatim name is full already, and making a full path of it would
    // drop a trailing dot or space: another file.
    if (name.empty() || isVerbatim(name))
        return fileName;
    DWORD error = ERROR_SUCCESS;
    const std::wstring full = fullPathOf(name, error);
    return full.empty() ? fileName : Utf8(full);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::wstring pattern;
    try {
        pattern = Utf16(folder.empty() ? std::string(".") : folder);
    } catch (const std::range_error&) {
        return names;
    }
    if (!isSlash(pattern.back()))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        try {
            names.push_back(Utf8(name));
        } catch (const std::range_error&) {
            // A name no UTF-8 can say names no file the program was given.
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}
