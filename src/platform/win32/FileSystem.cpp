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
    BY_HANDLE_FILE_INFORMATION info{};
    // A device ("NUL", "COM1") is not a disk file.
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)
                         && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(file);
    return regular;
}
