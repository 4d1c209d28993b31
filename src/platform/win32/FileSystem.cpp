#include "FileSystem.h"

#include "WinApi.h"

#include <stdexcept>

bool IsRegularFile(const std::string& fileName)
{
    std::wstring path;
    try {
        path = Utf16(fileName);
    } catch (const std::range_error&) {
        return false;
    }
    if (path.empty())
        return false;
    // Opened for no access at all, so that neither a sharing mode nor a lock
    // of another program stands in the way; a link is followed to its file.
    // Backup semantics let a folder open too, so that it can be told apart.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool regular = IsDiskFile(file);
    CloseHandle(file);
    return regular;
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
    if (name.empty())
        return fileName;
    const DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return fileName;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return fileName;
    full.resize(written);
    return Utf8(full);
}
