#include "FileStream.h"

#include "ReadHold.h"

#include "Thread.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

std::string describe(const std::string& what, const std::string& fileName, int error)
{
    return what + " \"" + fileName + "\": " + std::strerror(error);
}

// What a failed open or stat means to the person who named the file.
TStreamFailure failureOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:  // a folder on the way is a file: nothing by that name
    case ENAMETOOLONG:
    case ELOOP:    // links that lead nowhere in the end
        return TStreamFailure::sfNotFound;
    case EACCES:
    case EPERM:
        return TStreamFailure::sfAccessDenied;
    case EISDIR:
    case ENXIO:    // a FIFO without a reader, a device that is not there
    case ENODEV:
        return TStreamFailure::sfNotRegularFile;
    case ETXTBSY:
    case EWOULDBLOCK:  // another program's lease
        return TStreamFailure::sfInUse;
    default:
        return TStreamFailure::sfReadError;
    }
}

EFOpenError openError(const std::string& fileName, int error)
{
    return EFOpenError(failureOf(error), describe("Cannot open file", fileName, error));
}

std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A call that a signal interrupted is repeated, unless the calling thread was
// told to stop: the signal was then sent to end the wait.
bool repeatAfter(int error)
{
    return error == EINTR && !TThread::CheckTerminated();
}

// Leased streams, found by descriptor from the signal that a lease break
// sends. The handler may run at any moment on the stream's thread, so the
// table is plain lock-free atomics.
struct LeaseSlot {
    std::atomic<int> fd{-1};
    std::atomic<bool> broken{false};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
constexpr int LeaseSlotCount = 64;
LeaseSlot leaseSlots[LeaseSlotCount];

int leaseSignal()
{
    return SIGRTMIN + 6;
}

// Someone opens the leased file for writing or truncates it, and the kernel
// holds them until the lease is let go (or for the system's lease-break time,
// 45 s by default). The lease is let go here and now, whatever the stream's
// thread is doing (a read held by a slow file system included); the change
// check at the end of the read settles what came of it. fcntl may be called
// from a handler.
void onLeaseBreak(int, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    for (LeaseSlot& slot : leaseSlots) {
        if (slot.fd.load(std::memory_order_acquire) == info->si_fd) {
            slot.broken.store(true, std::memory_order_release);
            ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
        }
    }
    errno = savedErrno;
}

bool installLeaseHandler()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onLeaseBreak;
        // Restarted: a writer on the stream's own thread, blocked until the
        // lease is let go, carries on once the handler has let it go.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        installed = ::sigaction(leaseSignal(), &action, nullptr) == 0;
    });
    return installed;
}

int claimLeaseSlot(int fd)
{
    for (int i = 0; i < LeaseSlotCount; ++i) {
        int expected = -1;
        leaseSlots[i].broken.store(false, std::memory_order_relaxed);
        if (leaseSlots[i].fd.compare_exchange_strong(expected, fd, std::memory_order_acq_rel))
            return i;
    }
    return -1;
}

// Files that are regular to stat but whose reading takes what it reads away
// from everyone else: the kernel's log in /proc (each message read there is
// gone for the system's logger) and the tracing pipes. Told by the file
// system and the file's own name, looked at through the O_PATH descriptor.
bool consumesWhatItReads(int pathFd)
{
    struct statfs fs {};
    if (::fstatfs(pathFd, &fs) != 0)
        return false;
    constexpr long procMagic = 0x9fa0;
    constexpr long traceMagic = 0x74726163;
    constexpr long debugMagic = 0x64626720;
    if (fs.f_type != procMagic && fs.f_type != traceMagic && fs.f_type != debugMagic)
        return false;
    char target[4096];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), target, sizeof target - 1);
    if (length <= 0)
        return true;  // no name to tell it by: not read, to be safe
    const std::string path(target, static_cast<std::size_t>(length));
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (fs.f_type == procMagic)
        return name == "kmsg";
    return name.rfind("trace_pipe", 0) == 0;
}

// Takes a read lease on fd for the calling thread: its break is signalled to
// this thread alone, which may be blocked in a read that the signal then
// interrupts. The signal and the thread are set with every lease taken: one
// taken anew without them would be broken with SIGIO, which ends the process.
bool leaseFor(int fd)
{
    f_owner_ex owner {F_OWNER_TID, static_cast<pid_t>(::gettid())};
    return ::fcntl(fd, F_SETSIG, leaseSignal()) == 0 && ::fcntl(fd, F_SETOWN_EX, &owner) == 0
           && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
}

int openFollowing(const std::string& fileName, int flags)
{
    for (;;) {
        const int fd = ::open(fileName.c_str(), flags);
        if (fd >= 0 || !repeatAfter(errno))
            return fd;
    }
}

}  // namespace

struct TFileStream::Handle {
    int fd = -1;
    // The slot of the read lease held on fd, or -1.
    int leaseSlot = -1;

    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        dropLease();
        if (fd >= 0)
            ::close(fd);
    }

    void takeLease(const std::string& fileName);
    void dropLease();
};

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : m_fileName(fileName)
{
    if ((mode & 0x0003) != fmOpenRead)
        throw EFOpenError("Cannot open file \"" + fileName + "\": only reading is supported");

    // O_PATH names the file (links followed) without opening it for reading:
    // a FIFO's waiting writer is not released, a device's open does nothing.
    const int pathFd = openFollowing(fileName, O_PATH | O_CLOEXEC);
    if (pathFd < 0)
        throw openError(fileName, errno);
    struct stat named {};
    if (::fstat(pathFd, &named) != 0) {
        const int error = errno;
        ::close(pathFd);
        throw openError(fileName, error);
    }
    if (!S_ISREG(named.st_mode) || consumesWhatItReads(pathFd)) {
        ::close(pathFd);
        if (S_ISDIR(named.st_mode))
            throw openError(fileName, EISDIR);
        throw EFOpenError(TStreamFailure::sfNotRegularFile,
                          "Cannot open file \"" + fileName + "\": not a regular file");
    }

    // The same file, now for reading, through the descriptor rather than the
    // name, which may lead elsewhere by now. O_NONBLOCK: a file under another
    // program's write lease refuses at once instead of holding us.
    const int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // From here on the handle closes the file (and lets a lease go) on every
    // way out, a refusal below included.
    m_handle = std::make_unique<Handle>();
    m_handle->fd = openFollowing("/proc/self/fd/" + std::to_string(pathFd), flags);
    if (m_handle->fd < 0 && errno == ENOENT)
        m_handle->fd = openFollowing(fileName, flags);  // no /proc: the identity check below still holds
    const int openErrno = errno;
    ::close(pathFd);
    if (m_handle->fd < 0) {
        if (openErrno == EWOULDBLOCK)
            throw EFOpenError(TStreamFailure::sfInUse,
                              "Cannot open file \"" + fileName + "\": it is in use by another program");
        throw openError(fileName, openErrno);
    }
    struct stat opened {};
    if (::fstat(m_handle->fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        throw EFOpenError(TStreamFailure::sfChanged,
                          "Cannot open file \"" + fileName + "\": it was replaced while it was opened");
    ::fcntl(m_handle->fd, F_SETFL, ::fcntl(m_handle->fd, F_GETFL) & ~O_NONBLOCK);
    m_handle->takeLease(fileName);
    m_atOpen = snapshot();
    ::posix_fadvise(m_handle->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TFileStream::~TFileStream() = default;

void TFileStream::Handle::takeLease(const std::string& fileName)
{
    if (!installLeaseHandler())
        return;
    const int slot = claimLeaseSlot(fd);
    if (slot < 0)
        return;
    if (leaseFor(fd)) {
        leaseSlot = slot;
        return;
    }
    const int error = errno;
    leaseSlots[slot].fd.store(-1, std::memory_order_release);
    // Refused because someone holds the file open for writing or keeps a
    // writable shared mapping of it: what we would read may change under us.
    if (error == EAGAIN)
        throw EFOpenError(TStreamFailure::sfInUse, "Cannot open file \"" + fileName
                                                       + "\": it is in use by another program (open for writing)");
    // EACCES, EPERM: not our file and no capability for leases; EINVAL: the
    // file system has none. The change check at the end still applies.
}

void TFileStream::Handle::dropLease()
{
    if (leaseSlot < 0)
        return;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    leaseSlots[leaseSlot].fd.store(-1, std::memory_order_release);
    leaseSlot = -1;
}

bool TFileStream::Leased() const
{
    return m_handle->leaseSlot >= 0;
}

void TFileStream::checkHeld() const
{
    const int slot = m_handle->leaseSlot;
    if (slot < 0 || !leaseSlots[slot].broken.load(std::memory_order_acquire))
        return;
    // Someone opened the file for writing while it was read (or tried to:
    // one that opens without blocking is refused while the lease breaks,
    // and writes nothing). Whoever still holds it open for writing, or
    // keeps a writable mapping of it, keeps the lease from being taken
    // again; once it is, nobody can write unseen, and the change check says
    // whether anybody did.
    leaseSlots[slot].broken.store(false, std::memory_order_release);
    if (leaseFor(m_handle->fd))
        return;
    leaseSlots[slot].broken.store(true, std::memory_order_release);
    if (!(snapshot() == m_atOpen))
        throw EReadError(TStreamFailure::sfChanged, "File \"" + m_fileName + "\" changed while it was read");
    throw EReadError(TStreamFailure::sfOpenedForWriting,
                     "File \"" + m_fileName + "\" is open for writing by another program");
}

TFileStream::Snapshot TFileStream::snapshot() const
{
    struct stat st {};
    if (::fstat(m_handle->fd, &st) != 0)
        throw EReadError(TStreamFailure::sfReadError, describe("Cannot read file", m_fileName, errno));
    return Snapshot{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    TReadHold::WaitAt(m_fileName, m_position);
    auto* out = static_cast<char*>(buffer);
    std::int32_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(m_handle->fd, out + total, static_cast<size_t>(count - total), m_position);
        if (got < 0) {
            const int error = errno;
            if (repeatAfter(error))
                continue;
            if (error == EINTR)
                throw EReadError(TStreamFailure::sfReadError,
                                 "Reading file \"" + m_fileName + "\" was interrupted: the thread was told to stop");
            throw EReadError(TStreamFailure::sfReadError, describe("Cannot read file", m_fileName, error));
        }
        if (got == 0)
            break;
        total += static_cast<std::int32_t>(got);
        m_position += got;
        // A large read that a file system answers in parts comes back short
        // when a signal ends the wait for one part: a thread told to stop
        // asks for no more.
        if (total < count && TThread::CheckTerminated())
            throw EReadError(TStreamFailure::sfReadError,
                             "Reading file \"" + m_fileName + "\" was interrupted: the thread was told to stop");
    }
    return total;
}
