/*
 * Makes a file unreadable by clearing its mode bits and, where the thread holds them, the
 * capabilities that bypass those bits. The constructor then tries to open the file, and that
 * attempt decides m_denied. The destructor restores the capabilities before the mode.
 */
#include "Unreadable.h"

#include "TestFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Both capability numbers are below 32, so their bits lie in the first element of the data array.
constexpr unsigned FileOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Version 3 of the interface passes 64 capability bits as two 32-bit elements, and pid 0 means the
// calling thread.
bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

UnreadableFile::UnreadableFile(const std::string& path) : m_path(WriteFile(path, "secret"))
{
    if (::chmod(m_path.c_str(), 0) != 0) {
        m_why = std::string("chmod: ") + std::strerror(errno);
        return;
    }
    __user_cap_data_struct data[2]{};
    if (capabilities(data) && (data[0].effective & FileOverrides)) {
        m_savedEffective = data[0].effective;
        // Only the effective set is lowered. The permitted set keeps the bits, which is what lets
        // the destructor raise them again without privilege.
        data[0].effective &= ~FileOverrides;
        m_lowered = setCapabilities(data);
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only EACCES counts as the denial; a missing file, for one, would fail with another error.
    m_denied = fd < 0 && errno == EACCES;
    if (fd >= 0)
        ::close(fd);
    if (!m_denied)
        m_why = "the file stays readable here (permissions not enforced, capabilities not lowered)";
}

UnreadableFile::~UnreadableFile()
{
    if (m_lowered) {
        __user_cap_data_struct data[2]{};
        if (capabilities(data)) {
            data[0].effective = m_savedEffective;
            setCapabilities(data);
        }
    }
    ::chmod(m_path.c_str(), 0600);  // so that the folder can be removed
}
