#pragma once
// A read-only stream over one regular file, with a 64-bit size and reads at
// the stream's position.
//
// Nothing but a regular file is ever opened for reading: the stream first
// looks at what the name leads to without opening it, so that a FIFO is not
// opened (which would release a writer waiting on it) and a device is not
// opened (opening some devices does something, such as allocating a
// pseudo-terminal).
//
// Others cannot be kept from writing the file by the open itself, so the
// stream does what the system allows:
// - Where it may (the file is the user's own, or the process has the
//   capability for it, and the file system supports it), it takes a read
//   lease. The lease is refused while anyone holds the file open for writing
//   or keeps a writable shared mapping of it: the stream then refuses to open
//   ("the file is in use"). Once taken, the lease breaks when someone opens
//   the file for writing or truncates it: the stream lets the lease go at
//   once, so that the writer is not held up. Its check at the end then takes
//   the lease again, which only succeeds once nobody holds the file open for
//   writing or mapped writable; it fails when that is not so (the file is
//   open for writing) or when the file changed.
// - It always notes the file's identity, size and times when it opens it and
//   lets the reader check at the end that none of them moved
//   (CheckUnchanged).
// A reader that checks therefore never describes a state the file was never
// in, except for changes made through a writable shared mapping of a file the
// stream could not lease, which move neither size nor times once the page is
// dirty.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmShareDenyWrite = 0x0020;

// Why a stream could not be opened or read, in the terms a person who chose
// the file understands; what() keeps the system's own words and the name.
enum class TStreamFailure {
    sfReadError,      // the system failed to read it (or no better reason is known)
    sfNotFound,       // no file by that name (or the name cannot name one)
    sfAccessDenied,   // the file is there but may not be read
    sfNotRegularFile, // a folder, a device, a pipe, a socket
    sfInUse,          // another program holds it open for writing or locked
    sfChanged,        // it changed, shrank or was replaced while it was read
    sfChangedSince,   // it is not the file, or not as it was, that an earlier read saw
    sfOpenedForWriting, // another program opened it for writing while it was read
};

// Which file a stream opened, and as it was then: its device and number (on
// Windows its volume and file ID), its size, and its modification and change
// times. A file replaced by another, or rewritten, has another identity, even
// of the same size, and even when the writer put the modification time back
// (as a copy that keeps times does): the change time is the system's own.
struct TFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const TFileIdentity&) const = default;
};

class EStreamError : public std::runtime_error {
public:
    EStreamError(TStreamFailure reason, const std::string& message)
        : std::runtime_error(message), m_reason(reason)
    {
    }
    explicit EStreamError(const std::string& message) : EStreamError(TStreamFailure::sfReadError, message) {}
    TStreamFailure Reason() const noexcept { return m_reason; }

private:
    TStreamFailure m_reason;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class TFileStream {
public:
    // Opens an existing regular file for reading; anything else (a folder, a
    // FIFO, a device, a socket, a missing file) raises EFOpenError without
    // having been opened. A file that another program holds open for writing
    // raises EFOpenError too where a lease can be taken. Only read modes are
    // supported. A thread that is told to stop while the open blocks (a slow
    // file system) gets EFOpenError once the call returns.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream();

    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Size() const;
    std::int64_t Position() const { return m_position; }
    void SetPosition(std::int64_t position) { m_position = position; }

    // Reads up to count bytes at the position and advances it; returns how
    // many arrived (fewer only at the end of the file). Raises EReadError on
    // an input/output error, or when the calling thread was told to stop and
    // the read was interrupted.
    std::int32_t Read(void* buffer, std::int32_t count);
    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, std::int32_t count);
    // Raises EReadError when the file's size, modification or change time,
    // or identity differ from what they were at opening (sfChanged), or when
    // the lease broke and cannot be taken again, since someone holds the file
    // open for writing (sfOpenedForWriting).
    void CheckUnchanged() const;

    // Whether the stream holds a read lease on the file (see above).
    bool Leased() const;

    // The file as the stream found it when it opened it.
    TFileIdentity Identity() const;

private:
    // The file's identity, size and times, as the system reports them.
    using Snapshot = TFileIdentity;
    // The open file as the operating system holds it; each system's folder
    // defines it with the constructor, Read and the two calls below.
    struct Handle;
    Snapshot snapshot() const;
    // Where a hold the stream had on the file (a lease) was broken by a
    // writer: takes it again, or raises EReadError when the file changed or
    // is still open for writing.
    void checkHeld() const;

    std::string m_fileName;
    std::unique_ptr<Handle> m_handle;
    std::int64_t m_position = 0;
    Snapshot m_atOpen;
};
