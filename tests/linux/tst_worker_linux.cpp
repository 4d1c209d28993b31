// The hashing worker against files that are not what their size says and file
// systems that hold reads and opens, on Linux: digests up to the real end of
// the file (equal to md5sum's), and workers let go without waiting, which
// never hand over a digest and are freed by the thread layer once they end.

#include "ChildProcess.h"
#include "FileStream.h"
#include "MD5ThUnit.h"
#include "MessagePump.h"
#include "ReadAhead.h"
#include "ReferenceMd5.h"
#include "TestFs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string tempRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp ? tmp : "/tmp";
}

std::string md5sumOf(const std::string& path)
{
    const std::string output = CommandOutput({"/usr/bin/md5sum", path});
    return output.size() >= 32 ? output.substr(0, 32) : std::string();
}

std::atomic<int> workersDestroyed{0};

class CountedWorker final : public CMd5Thread {
public:
    ~CountedWorker() override { ++workersDestroyed; }
};

// A worker set up as the main window sets one up (no progress reports).
struct Job {
    TFileDat record;
    bool shown = false;
    bool ended = false;
    std::exception_ptr failure;
    CountedWorker* worker = nullptr;

    explicit Job(const std::string& path)
    {
        const auto slash = path.rfind('/');
        record.FilePath = path.substr(0, slash + 1);
        record.FileName = path.substr(slash + 1);
        worker = new CountedWorker;
        worker->FFileDat = std::shared_ptr<TFileDat>(std::shared_ptr<TFileDat>(), &record);
        worker->FShowDigest = [this] { shown = true; };
        worker->OnTerminate = [this](TThread* sender) {
            ended = true;
            failure = sender->FatalException();
        };
        worker->FreeOnTerminate = true;
        worker->SetPriority(TThreadPriority::tpLower);
        worker->Resume();
    }
    bool Finish() { return WaitUntil([this] { return ended; }, 60s); }
};

// --- The digest covers the file to its real end -----------------------------

struct EndCase {
    const char* name;
    const char* proc;          // a /proc file of the helper process, or null
    std::uint64_t length = 0;  // else a test file system file of this length
    std::uint64_t reported = 0;
    int slowMs = 0;
    bool hashes = true;        // false: the file ends before its size says
};

class RealEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RealEnd, DigestIsMd5sumsOrNone)
{
    const EndCase c = GetParam();
    std::optional<TestFs> fs;
    std::optional<ChildProcess> helper;
    std::string path;
    std::string expected;
    if (c.proc) {
        // A process of our own whose /proc files do not change: an environment
        // of some 200 kB (one string may not pass 128 kB), which its /proc
        // entry reports as 0 bytes.
        helper.emplace(std::vector<std::string>{"idle"},
                       std::vector<std::string>{"QUORVEL_LARGE_A=" + std::string(100000, 'a'),
                                                "QUORVEL_LARGE_B=" + std::string(100000, 'b'),
                                                "QUORVEL_SMALL=" + std::string(5, 's')});
        ASSERT_EQ(helper->ReadLine(), "ready");
        path = "/proc/" + std::to_string(helper->Pid()) + "/" + c.proc;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        ASSERT_EQ(st.st_size, 0);
    } else {
        fs.emplace(tempRoot());
        if (!fs->Available())
            GTEST_SKIP() << fs->Reason();
        ASSERT_TRUE(fs->Add({.name = "file", .length = c.length, .reported = c.reported, .seed = 7, .slowMs = c.slowMs}));
        path = fs->Path("file");
    }
    expected = md5sumOf(path);
    ASSERT_EQ(expected.size(), 32u);
    if (fs) {  // md5sum reads to the end, whatever the size says
        EXPECT_EQ(expected, ReferenceMd5(TestFsContent(7, c.length)));
    }

    Job job(path);
    ASSERT_TRUE(job.Finish());
    if (c.hashes) {
        EXPECT_FALSE(job.failure);
        EXPECT_TRUE(job.shown);
        EXPECT_EQ(job.record.MD5Str, expected);
    } else {
        EXPECT_FALSE(job.shown);
        EXPECT_TRUE(job.record.MD5Str.empty());
        EXPECT_THROW(std::rethrow_exception(job.failure), EReadError);
    }
}

constexpr std::uint64_t Block = BufSize;

INSTANTIATE_TEST_SUITE_P(
    Linux, RealEnd,
    ::testing::Values(EndCase{"ProcEnvironmentReportingZero", "environ"},
                      EndCase{"ProcCommandLineReportingZero", "cmdline"},
                      EndCase{"ProcMapsReportingZero", "maps"},
                      EndCase{"FuseReportingHalfItsLength", nullptr, 1000000, 500000},
                      EndCase{"FuseReportingZero", nullptr, 3 * Block + 11, 0},
                      EndCase{"FuseReportingLessThanABlock", nullptr, 2 * Block, 100},
                      EndCase{"FuseReportingItsLength", nullptr, 5 * Block + 3, 5 * Block + 3},
                      EndCase{"FuseAnsweringSlowly", nullptr, 3 * Block + 5, 3 * Block + 5, 20},
                      EndCase{"FuseEndingBeforeItsSize", nullptr, 2 * Block, 3 * Block, 0, false},
                      EndCase{"FuseEndingInsideTheRest", nullptr, 2 * Block + 10, 2 * Block + 20, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A worker let go while blocked ------------------------------------------

enum class Blocked { Read, Open, SlowReads, HandOver };

struct AbandonCase {
    const char* name;
    Blocked where;
    bool interruptible;  // the file system honours the interruption
};

class Abandoned : public ::testing::TestWithParam<AbandonCase> {};

TEST_P(Abandoned, ReturnsAtOnceAndTheLayerFreesTheWorkerWhenItEnds)
{
    const AbandonCase c = GetParam();
    TestFs fs(tempRoot());
    if (!fs.Available())
        GTEST_SKIP() << fs.Reason();
    TestFsFile file {.name = "file", .length = 40 * Block, .reported = 40 * Block, .seed = 3};
    file.holdOpen = c.where == Blocked::Open;
    file.holdRead = c.where == Blocked::Read;
    file.holdAt = 5 * Block;
    file.slowMs = c.where == Blocked::SlowReads ? 30 : 0;
    file.interruptible = c.interruptible;

    if (c.where == Blocked::HandOver) {
        file.length = file.reported = 10;
        file.slowMs = 100;  // time to stop serving the main thread once it has opened the file
    }
    ASSERT_TRUE(fs.Add(file));

    const int destroyedBefore = workersDestroyed;
    Job job(fs.Path("file"));
    // The worker reads the job record on the main thread first; nothing is
    // served once it has opened the file.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs.Seen("opened file") && std::chrono::steady_clock::now() < deadline) {
        ProcessPostedMessages();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(fs.Seen("opened file"));
    switch (c.where) {
    case Blocked::Read:
        ASSERT_TRUE(fs.WaitForEvent("held-read file"));
        break;
    case Blocked::Open:
        ASSERT_TRUE(fs.WaitForEvent("held-open file"));
        break;
    case Blocked::SlowReads:
        std::this_thread::sleep_for(50ms);
        break;
    case Blocked::HandOver:
        // The worker reads slowly, then waits for the main thread to take
        // its digest.
        std::this_thread::sleep_for(400ms);
        break;
    }

    const auto start = std::chrono::steady_clock::now();
    job.worker->Abandon();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

    if (c.interruptible) {
        EXPECT_TRUE(fs.WaitForEvent("interrupted file"));
    }
    if ((c.where == Blocked::Read || c.where == Blocked::Open) && !c.interruptible) {
        // Still held in the kernel: the layer keeps it until it ends.
        for (int i = 0; i < 50; ++i) {
            ProcessPostedMessages();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(workersDestroyed, destroyedBefore);
        ASSERT_TRUE(fs.Release("file"));
    }
    EXPECT_TRUE(WaitUntil([&] { return workersDestroyed == destroyedBefore + 1; }, 20s));
    ProcessPostedMessages();
    EXPECT_FALSE(job.shown);
    EXPECT_FALSE(job.ended);
    EXPECT_TRUE(job.record.MD5Str.empty());
}

INSTANTIATE_TEST_SUITE_P(Linux, Abandoned,
                         ::testing::Values(AbandonCase{"ReadHeldForever", Blocked::Read, false},
                                           AbandonCase{"ReadHeldUntilInterrupted", Blocked::Read, true},
                                           AbandonCase{"OpenHeldForever", Blocked::Open, false},
                                           AbandonCase{"OpenHeldUntilInterrupted", Blocked::Open, true},
                                           AbandonCase{"SlowReads", Blocked::SlowReads, false},
                                           AbandonCase{"WaitingToHandOverItsDigest", Blocked::HandOver, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkerLinux, NeverStartedWorkerIsFreedAtOnce)
{
    const int destroyedBefore = workersDestroyed;
    auto* worker = new CountedWorker;
    worker->Abandon();
    EXPECT_EQ(workersDestroyed, destroyedBefore + 1);
}

}  // namespace

// --- Nothing is read after a stop -------------------------------------------

namespace {

// The bytes this process has had from read calls so far (/proc/self/io).
std::uint64_t bytesReadByProcess()
{
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (!io)
        return 0;
    unsigned long long rchar = 0;
    const int got = std::fscanf(io, "rchar: %llu", &rchar);
    std::fclose(io);
    return got == 1 ? rchar : 0;
}

constexpr std::uint64_t ProbeSlack = 4096;

// The read runs ahead of the digest, but a stop ends it at once: at most the
// read already under way when the stop came, never the buffers still free.
TEST(WorkerLinux, AStopEndsTheReadWithTheReadUnderWay)
{
    if (bytesReadByProcess() == 0)
        GTEST_SKIP() << "/proc/self/io is not readable here";
    const std::string path = tempRoot() + "/quorvel-stop-read-" + std::to_string(::getpid()) + ".bin";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        std::filesystem::resize_file(path, std::uint64_t(1) << 30);  // sparse: read at memory speed
    }
    for (int round = 0; round < 5; ++round) {
        CMd5Thread worker;  // never resumed: HashFile runs on a thread of the test's
        std::string digest = "unset";
        std::thread hashing([&] { digest = worker.HashFile(path); });
        while (worker.FBytesRead.load() < (std::uint64_t(8) << 20))
            std::this_thread::sleep_for(1ms);
        const std::uint64_t before = bytesReadByProcess();
        worker.Terminate();
        hashing.join();
        const std::uint64_t after = bytesReadByProcess();
        EXPECT_EQ(digest, std::string());
        // The count also holds the first probe's own read of /proc/self/io
        // (about a hundred bytes), hence the page beside the buffer.
        EXPECT_LE(after - before, TReadAhead::DefaultBufferSize + ProbeSlack) << "round " << round;
        EXPECT_LT(worker.FBytesRead.load(), std::uint64_t(1) << 30);
    }
    std::filesystem::remove(path);
}

}  // namespace
