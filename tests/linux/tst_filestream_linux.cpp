// The file stream against other programs on Linux: what it must never open
// (a FIFO's waiting writer must not be released, a device must not be
// opened), and the read lease that refuses files open for writing or mapped
// writable and lets a writer in at once, failing the stream instead.

#include "ChildProcess.h"
#include "FileStream.h"
#include "TestFs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/fs-XXXXXX";
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

std::string writeFile(const std::string& path, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i)
        out.put(static_cast<char>(i * 7 + 3));
    return path;
}

bool waitForChannel(ChildProcess& child, const std::string& channel)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (child.WaitChannel() != channel) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// --- What is never opened -------------------------------------------------

struct NotOpenedCase {
    const char* name;
    bool fifo;     // a FIFO with a writer waiting in open; else /dev/ptmx
    bool viaLink;  // named through a symbolic link
};

class NeverOpened : public ::testing::TestWithParam<NotOpenedCase> {};

TEST_P(NeverOpened, IsRefusedWithoutBeingOpened)
{
    const NotOpenedCase c = GetParam();
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::string target = "/dev/ptmx";
    std::optional<ChildProcess> writer;
    int watch = -1;
    if (c.fifo) {
        target = folder.path + "/pipe";
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        writer.emplace(std::vector<std::string>{"fifo-writer", target});
        ASSERT_TRUE(writer->Started());
        ASSERT_TRUE(waitForChannel(*writer, "wait_for_partner")) << "the writer never waited in open";
    } else {
        // Opening the multiplexer makes a new pseudo-terminal appear in
        // /dev/pts; naming it with O_PATH does not.
        watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, "/dev/pts", IN_CREATE), 0);
    }
    std::string path = target;
    if (c.viaLink) {
        path = folder.path + "/link";
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    }

    EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);

    if (c.fifo) {
        // Still waiting: had the FIFO been opened and closed, the writer would
        // have been let through and killed by SIGPIPE.
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(writer->Poll(), -1) << "the writer was released";
            ASSERT_EQ(writer->WaitChannel(), "wait_for_partner");
            std::this_thread::sleep_for(1ms);
        }
        const int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        char byte = 0;
        EXPECT_EQ(::read(reader, &byte, 1), 1);
        EXPECT_EQ(byte, 'x');
        ::close(reader);
        const int status = writer->Finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    } else {
        char events[4096];
        EXPECT_LT(::read(watch, events, sizeof events), 0) << "a pseudo-terminal was allocated";
        ::close(watch);
    }
}

INSTANTIATE_TEST_SUITE_P(Linux, NeverOpened,
                         ::testing::Values(NotOpenedCase{"FifoWithAWriterWaiting", true, false},
                                           NotOpenedCase{"LinkToAFifoWithAWriterWaiting", true, true},
                                           NotOpenedCase{"PseudoTerminalMultiplexer", false, false},
                                           NotOpenedCase{"LinkToThePseudoTerminalMultiplexer", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStreamLinux, LinkToARegularFileIsFollowed)
{
    TempFolder folder;
    const std::string file = writeFile(folder.path + "/real", 5000);
    const std::string link = folder.path + "/link";
    ASSERT_EQ(::symlink("real", link.c_str()), 0);
    TFileStream stream(link, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(stream.Size(), 5000);
    char buffer[6000];
    EXPECT_EQ(stream.Read(buffer, 6000), 5000);
    EXPECT_NO_THROW(stream.CheckUnchanged());
}

// --- Writers and writable mappings ------------------------------------------

enum class Other {
    Reads,                 // another program reads the file meanwhile
    HoldsOpenForWriting,   // opened for writing before the stream
    MapsWritable,          // a writable shared mapping, dirtied, descriptor closed
    OpensForWriting,       // opens it for writing after the stream, writing nothing
    OpensWithoutBlocking,  // the stream's own thread, refused while the lease breaks
    OpensAndKeepsOpen,     // the stream's own thread, open for writing to the end
    Truncates,             // truncates it after the stream
    TruncatesOnOurThread,  // the stream's own thread truncates it
};

struct LeaseCase {
    const char* name;
    Other other;
};

class Lease : public ::testing::TestWithParam<LeaseCase> {};

// A writer that does not wait is refused while the stream holds its lease.
void expectRefusedWithoutBlocking(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(error, EWOULDBLOCK) << std::strerror(error);
    if (fd >= 0)
        ::close(fd);
}

TEST_P(Lease, WritersAreRefusedOrSeenByTheCheckAtTheEnd)
{
    // The file is this process's own, so the lease applies wherever the file
    // system has leases.
    const LeaseCase c = GetParam();
    TempFolder folder;
    const std::string path = writeFile(folder.path + "/file", 100000);
    std::optional<ChildProcess> other;
    if (c.other == Other::HoldsOpenForWriting || c.other == Other::MapsWritable) {
        other.emplace(std::vector<std::string>{c.other == Other::MapsWritable ? "map-writable" : "hold-writable", path});
        ASSERT_EQ(other->ReadLine(), "ready");
        try {
            TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
            if (!stream.Leased())
                GTEST_SKIP() << "no read lease here (file system without leases)";
            FAIL() << "opened a file that another program may write";
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
            EXPECT_TRUE(e.Reason() == TStreamFailure::sfInUse) << e.what();
        }
        return;
    }

    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    if (!stream.Leased())
        GTEST_SKIP() << "no read lease here (file system without leases)";
    char buffer[60000];
    ASSERT_EQ(stream.Read(buffer, 50000), 50000);

    int writer = -1;
    const auto start = std::chrono::steady_clock::now();
    if (c.other == Other::Reads) {
        EXPECT_FALSE(CommandOutput({"/usr/bin/md5sum", path}).empty());
    } else if (c.other == Other::OpensForWriting || c.other == Other::Truncates) {
        other.emplace(std::vector<std::string>{"open-for-writing", path});
        ASSERT_EQ(other->ReadLine(), "ready");
        ASSERT_TRUE(other->Send(c.other == Other::Truncates ? "truncate" : "go"));
        const std::string done = other->ReadLine();
        ASSERT_EQ(done.rfind("done ", 0), 0u) << done;
    } else if (c.other == Other::TruncatesOnOurThread) {
        ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
    } else if (c.other == Other::OpensAndKeepsOpen) {
        // Let in once the lease is let go, on this very thread.
        writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0) << std::strerror(errno);
    } else if (c.other == Other::OpensWithoutBlocking) {
        // Refused at once, the lease broken meanwhile: a second try would
        // be let in.
        expectRefusedWithoutBlocking(path);
    }
    // The writer went ahead at once, not after the system's lease-break time
    // (45 s by default): the lease was let go as soon as the break came.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    // The read goes on. Opened and closed again with nothing written (or
    // refused while the lease broke): the lease is taken again and the
    // bytes are the file's. Still open for writing: the check says so.
    // Truncated: the read comes to the new end, and the check says it
    // changed.
    const bool truncated = c.other == Other::Truncates || c.other == Other::TruncatesOnOurThread;
    EXPECT_EQ(stream.Read(buffer, 60000), truncated ? 0 : 50000);
    if (c.other == Other::Reads || c.other == Other::OpensForWriting || c.other == Other::OpensWithoutBlocking) {
        EXPECT_NO_THROW(stream.CheckUnchanged());
        // Held again: a writer that does not wait is refused once more.
        expectRefusedWithoutBlocking(path);
    } else {
        try {
            stream.CheckUnchanged();
            ADD_FAILURE() << "the writer went unnoticed";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Reason() == (truncated ? TStreamFailure::sfChanged : TStreamFailure::sfOpenedForWriting))
                << e.what();
        }
    }
    if (writer >= 0)
        ::close(writer);
}

INSTANTIATE_TEST_SUITE_P(Linux, Lease,
                         ::testing::Values(LeaseCase{"ReadByAnotherProgram", Other::Reads},
                                           LeaseCase{"HeldOpenForWritingByAnotherProgram", Other::HoldsOpenForWriting},
                                           LeaseCase{"MappedWritableByAnotherProgram", Other::MapsWritable},
                                           LeaseCase{"OpenedForWritingByAnotherProgram", Other::OpensForWriting},
                                           LeaseCase{"OpenedWithoutBlockingForWriting", Other::OpensWithoutBlocking},
                                           LeaseCase{"OpenForWritingToTheEnd", Other::OpensAndKeepsOpen},
                                           LeaseCase{"TruncatedByAnotherProgram", Other::Truncates},
                                           LeaseCase{"TruncatedOnTheStreamsOwnThread", Other::TruncatesOnOurThread}),
                         [](const auto& info) { return std::string(info.param.name); });

// Regular files to stat whose reading takes what it reads from everyone
// else: refused as no regular file, also through a link, before any open;
// the plain files beside them are read.
TEST(FileStreamLinux, FilesThatAReadWouldConsumeAreRefused)
{
    TempFolder folder;
    int tried = 0;
    for (const char* path : {"/proc/kmsg", "/sys/kernel/tracing/trace_pipe", "/sys/kernel/debug/tracing/trace_pipe"}) {
        struct stat st {};
        if (::stat(path, &st) != 0)
            continue;
        ++tried;
        const std::string link = folder.path + "/link" + std::to_string(tried);
        ASSERT_EQ(::symlink(path, link.c_str()), 0);
        for (const std::string& name : {std::string(path), link}) {
            try {
                TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
                ADD_FAILURE() << "opened " << name;
            } catch (const EFOpenError& e) {
                EXPECT_TRUE(e.Reason() == TStreamFailure::sfNotRegularFile) << name << ": " << e.what();
            }
        }
    }
    if (tried == 0)
        GTEST_SKIP() << "neither the kernel's log nor a tracing pipe is here";
    TFileStream version("/proc/version", fmOpenRead | fmShareDenyWrite);
    char buffer[256];
    EXPECT_GT(version.Read(buffer, sizeof buffer), 0);
}

TEST(FileStreamLinux, LeaseIsLetGoWhenTheStreamCloses)
{
    TempFolder folder;
    const std::string path = writeFile(folder.path + "/file", 1000);
    {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        if (!stream.Leased())
            GTEST_SKIP() << "no read lease here";
    }
    // O_NONBLOCK: a lease still held would refuse at once with EWOULDBLOCK.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

// A file system that answers a read with an input/output error, as a failing
// disk or a broken network mount does: a read error, told apart from a file
// that changed.
TEST(FileStreamLinux, ReadErrorOfTheFileSystemIsAReadError)
{
    const char* tmp = std::getenv("TMPDIR");
    TestFs fs(tmp && *tmp ? tmp : "/tmp");
    if (!fs.Available())
        GTEST_SKIP() << fs.Reason();
    ASSERT_TRUE(fs.Add({.name = "failing", .length = 200000, .reported = 200000, .seed = 3,
                        .failRead = true, .failAt = 100000}));
    TFileStream stream(fs.Path("failing"), fmOpenRead | fmShareDenyWrite);
    std::string buffer(150000, '\0');
    try {
        stream.ReadBuffer(buffer.data(), 150000);
        ADD_FAILURE() << "the failing read went unnoticed";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Reason() == TStreamFailure::sfReadError) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(EIO)), std::string::npos) << e.what();
    }
}
