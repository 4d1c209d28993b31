// The file stream over the Windows API. The file is opened with the system's
// own share modes, so "writing denied to others" holds for real: while the
// stream is open no one can open the file for writing, and a file someone
// already holds open for writing cannot be opened at all. Only a name that
// LookAtName finds to be a file on a disk is ever opened.

#include "FileStream.h"

#include "ReadHold.h"

#include "WinApi.h"

#include <stdexcept>

namespace {

std::string describe(const std::string& what, const std::string& fileName, DWORD error)
{
    return what + " \"" + fileName + "\": " + SystemErrorText(error);
}

std::int64_t nanoseconds(const LARGE_INTEGER& hundreds)
{
    return hundreds.QuadPart * 100;
}

// What a failed CreateFileW or ReadFile means to the person who named the
// file. A folder answers "access denied" to a plain open, so the name is
// looked at again before that reason is given.
TStreamFailure failureOf(DWORD error, const std::wstring& name)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return TStreamFailure::sfNotFound;
    case ERROR_ACCESS_DENIED: {
        const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return TStreamFailure::sfNotRegularFile;
        return TStreamFailure::sfAccessDenied;
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return TStreamFailure::sfInUse;
    case ERROR_PIPE_BUSY:
    case ERROR_BAD_PIPE:
    case ERROR_INVALID_HANDLE:  // a console's name where there is no console
        return TStreamFailure::sfNotRegularFile;
    default:
        return TStreamFailure::sfReadError;
    }
}

}  // namespace

struct TFileStream::Handle {
    HANDLE file;

    explicit Handle(HANDLE opened) : file(opened) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { CloseHandle(file); }
};

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : m_fileName(fileName)
{
    if ((mode & 0x0003) != fmOpenRead)
        throw EFOpenError("Cannot open file \"" + fileName + "\": only reading is supported");

    std::wstring name;
    try {
        name = Utf16(fileName);
    } catch (const std::range_error&) {
        // No file can bear a name that is not text.
        throw EFOpenError(TStreamFailure::sfNotFound,
                          "Cannot open file \"" + fileName + "\": the name is not valid UTF-8");
    }
    // What the name is, before anything is opened: only a file on a disk is.
    const TNameLook look = LookAtName(name);
    if (look.kind == TNameKind::NotFile)
        throw EFOpenError(TStreamFailure::sfNotRegularFile,
                          "Cannot open file \"" + fileName + "\": not a regular file");
    if (look.kind == TNameKind::Unseen)
        throw EFOpenError(failureOf(look.error, look.path), describe("Cannot open file", fileName, look.error));

    // Denying writing means sharing only reading; without that mode nothing is
    // denied, as on systems that know no share modes.
    const DWORD share = (mode & 0x00F0) == fmShareDenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE file = CreateFileW(look.path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw EFOpenError(failureOf(error, look.path), describe("Cannot open file", fileName, error));
    }

    // The name said a file on a disk; the handle must say so too, in case the
    // name was replaced in between.
    if (!IsDiskFile(file)) {
        CloseHandle(file);
        throw EFOpenError(TStreamFailure::sfNotRegularFile,
                          "Cannot open file \"" + fileName + "\": not a regular file");
    }
    // Another program's lock on a part of the file. Windows refuses reads of
    // a locked range (Read says so), but some systems keep locks only among
    // those who lock, Wine among them; a trial shared lock over the whole
    // file is refused wherever any part is locked exclusively. It is let go
    // at once: the stream holds no lock while it reads.
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    } else if (const DWORD error = GetLastError(); error == ERROR_LOCK_VIOLATION) {
        CloseHandle(file);
        throw EFOpenError(TStreamFailure::sfInUse, describe("Cannot open file", fileName, error));
    }
    // Any other refusal says only that the file system keeps no locks.
    m_handle = std::make_unique<Handle>(file);
    m_atOpen = snapshot();
}

TFileStream::~TFileStream() = default;

// Windows has no lease that a writer could break: the share mode keeps
// writers out when the caller asks for it, and the change check does the rest.
bool TFileStream::Leased() const
{
    return false;
}

void TFileStream::checkHeld() const {}

TFileStream::Snapshot TFileStream::snapshot() const
{
    const HANDLE file = m_handle->file;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandle(file, &info)
        || !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        throw EReadError(TStreamFailure::sfReadError, describe("Cannot read file", m_fileName, GetLastError()));
    return Snapshot{info.dwVolumeSerialNumber,
                    (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                    static_cast<std::int64_t>((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
                    nanoseconds(times.LastWriteTime), nanoseconds(times.ChangeTime)};
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    TReadHold::WaitAt(m_fileName, m_position);
    auto* out = static_cast<char*>(buffer);
    std::int32_t total = 0;
    while (total < count) {
        // Reads at the stream's own position, whatever the handle's is.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(m_position));
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(m_position) >> 32);
        DWORD got = 0;
        if (!ReadFile(m_handle->file, out + total, static_cast<DWORD>(count - total), &got, &at)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            // Another program's lock on a range shows here, not at opening.
            throw EReadError(error == ERROR_LOCK_VIOLATION ? TStreamFailure::sfInUse : TStreamFailure::sfReadError,
                             describe("Cannot read file", m_fileName, error));
        }
        if (got == 0)
            break;
        total += static_cast<std::int32_t>(got);
        m_position += got;
    }
    return total;
}
