#include "FileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string describe(const std::string& what, const std::string& fileName, int error)
{
    return what + " \"" + fileName + "\": " + std::strerror(error);
}

std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : m_fileName(fileName)
{
    if ((mode & 0x0003) != fmOpenRead)
        throw EFOpenError("Cannot open file \"" + fileName + "\": only reading is supported");

    // O_NONBLOCK: opening a FIFO with no writer must fail over to the type
    // check below instead of waiting for a writer forever.
    m_fd = ::open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw EFOpenError(describe("Cannot open file", fileName, errno));

    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        ::close(m_fd);
        m_fd = -1;
        throw EFOpenError(describe("Cannot open file", fileName, error));
    }
    m_atOpen = snapshot();
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TFileStream::~TFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TFileStream::Snapshot TFileStream::snapshot() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw EReadError(describe("Cannot read file", m_fileName, errno));
    return Snapshot{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

std::int64_t TFileStream::Size() const
{
    return snapshot().size;
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    auto* out = static_cast<char*>(buffer);
    std::int32_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(m_fd, out + total, static_cast<size_t>(count - total), m_position);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError(describe("Cannot read file", m_fileName, errno));
        }
        if (got == 0)
            break;
        total += static_cast<std::int32_t>(got);
        m_position += got;
    }
    return total;
}

void TFileStream::ReadBuffer(void* buffer, std::int32_t count)
{
    if (Read(buffer, count) != count)
        throw EReadError("Cannot read file \"" + m_fileName + "\": it ended early");
}

void TFileStream::CheckUnchanged() const
{
    if (!(snapshot() == m_atOpen))
        throw EReadError("File \"" + m_fileName + "\" changed while it was read");
}
