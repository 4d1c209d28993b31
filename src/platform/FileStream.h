#pragma once
// A read-only stream over one regular file, with a 64-bit size and reads at
// the stream's position.
//
// Others cannot be kept from writing the file here, so the stream notes the
// file's identity, size and times when it opens it and lets the reader check
// at the end that none of them moved (CheckUnchanged): a reader that checks
// never describes a state the file was never in.

#include <cstdint>
#include <stdexcept>
#include <string>

inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmShareDenyWrite = 0x0020;

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    // FIFO, a device, a socket, a missing file) raises EFOpenError. Opening
    // never blocks. Only read modes are supported.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream();

    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Size() const;
    std::int64_t Position() const { return m_position; }
    void SetPosition(std::int64_t position) { m_position = position; }

    // Reads up to count bytes at the position and advances it; returns how
    // many arrived (fewer only at the end of the file). Raises EReadError on
    // an input/output error.
    std::int32_t Read(void* buffer, std::int32_t count);
    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, std::int32_t count);
    // Raises EReadError when the file's size, modification or change time, or
    // identity differ from what they were at opening.
    void CheckUnchanged() const;

private:
    struct Snapshot {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const;

    std::string m_fileName;
    int m_fd = -1;
    std::int64_t m_position = 0;
    Snapshot m_atOpen;
};
