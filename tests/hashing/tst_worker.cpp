// The hashing worker over real files: digests, the percentages it posts, its
// stop points, and the files it must refuse.

#include "FileStream.h"
#include "MD5ThUnit.h"

#include "MessagePump.h"
#include "ReferenceMd5.h"
#include "ReferenceDigest.h"
#include "ReadAhead.h"
#include "ThreadStartRefusal.h"
#include "SideDigest.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "TestWin32.h"

#include <shellapi.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr UINT ProgressMsg = WM_USER + 2;

class Receiver {
public:
    Receiver()
        : handle(AllocateHWnd([this](TMessage& m) {
              if (m.Msg == ProgressMsg && m.LParam == 0)
                  percents.push_back(static_cast<int>(m.WParam));
              if (onMessage)
                  onMessage();
          }))
    {
    }
    ~Receiver() { DeallocateHWnd(handle); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    std::vector<int> percents;
    std::function<void()> onMessage;
    const HWND handle;
};

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string referenceDigest(const std::string& path)
{
    return ReferenceMd5OfFile(path);
}

// A file of the size whose bytes are zeros but for the marks, made sparse so
// that it takes next to no disk space.
void makeSparseFile(const std::string& path, std::int64_t size, std::initializer_list<std::int64_t> marks = {})
{
#ifdef _WIN32
    const HANDLE file = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);  // where supported
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    for (const std::int64_t at : marks) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, "mark!", 5, &written, &where));
        ASSERT_EQ(written, 5u);
    }
    CloseHandle(file);
#else
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    for (const std::int64_t at : marks)
        ASSERT_EQ(::pwrite(fd, "mark!", 5, at), ssize_t(5));
    ::close(fd);
#endif
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// i / n * 100 as the processor's x87 extended arithmetic does it: the
// quotient and the product each rounded to a 64-bit significand, the result
// rounded half to even (the default rounding mode, which nothing changes).
// The reference holds only where long double is that format, as with GCC and
// Clang on x86, where the suites run.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::radix == 2,
              "the reference percentage needs the x87 extended format");
int referencePercent(std::uint64_t i, std::uint64_t n)
{
    const long double quotient = static_cast<long double>(i) / static_cast<long double>(n);
    const long double percent = quotient * 100.0L;
    return static_cast<int>(std::nearbyintl(percent));
}

std::vector<int> expectedPercents(std::uint64_t blocks)
{
    std::vector<int> posted;
    int last = 0;
    for (std::uint64_t i = 0; i < blocks; ++i) {
        const int p = referencePercent(i, blocks);
        if (p != last)
            posted.push_back(last = p);
    }
    return posted;
}

// What a worker reported back of one job.
struct Outcome {
    bool shown = false;  // the digest was handed over
    bool ended = false;  // the end handler ran
    std::exception_ptr failure;
};

// A worker set up as the main window sets it up: self-freeing, at lower
// priority, reporting to the outcome (and its percentages to the receiver).
CMd5Thread* newWorker(TFileDat& job, Outcome& outcome, const Receiver* receiver = nullptr)
{
    auto* worker = new CMd5Thread;
    // The test keeps the record alive until the worker has ended.
    worker->FFileDat = std::shared_ptr<TFileDat>(std::shared_ptr<TFileDat>(), &job);
    if (receiver) {
        worker->FProgressMsg = ProgressMsg;
        worker->FProgressWnd = receiver->handle;
    }
    worker->FShowDigest = [&outcome] { outcome.shown = true; };
    worker->OnTerminate = [&outcome](TThread* sender) {
        outcome.ended = true;
        outcome.failure = sender->FatalException();
    };
    worker->FreeOnTerminate = true;
    worker->SetPriority(TThreadPriority::tpLower);
    return worker;
}

// The window's way of stopping a worker.
void stopWorker(CMd5Thread* worker)
{
    worker->SetPriority(TThreadPriority::tpNormal);
    worker->FreeOnTerminate = false;
    worker->OnTerminate = nullptr;
    worker->Terminate();
    worker->WaitFor();
    delete worker;
}

// Runs a self-freeing worker on the job to its end; the outcome.
Outcome runJob(TFileDat& job, const Receiver* receiver = nullptr,
               std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    Outcome outcome;
    newWorker(job, outcome, receiver)->Resume();
    EXPECT_TRUE(WaitUntil([&] { return outcome.ended; }, timeout)) << "the worker did not end";
    return outcome;
}

template <typename E>
bool failedWith(const Outcome& outcome)
{
    if (!outcome.failure)
        return false;
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

class Worker : public ::testing::Test {
protected:
    TempDir m_dir;
};

// Sizes around the read block and the scratch area; and a folder given
// without its trailing delimiter, which the worker adds.
struct DigestCase {
    std::int64_t size;
    bool folderEndsWithDelimiter;
};

void PrintTo(const DigestCase& c, std::ostream* out)
{
    *out << c.size << " bytes" << (c.folderEndsWithDelimiter ? "" : ", folder without trailing delimiter");
}

std::vector<DigestCase> digestCases()
{
    const std::int64_t b = BufSize;
    std::vector<DigestCase> cases;
    for (const std::int64_t size : {std::int64_t(0), std::int64_t(1), std::int64_t(55), std::int64_t(64), b - 1, b,
                                    b + 1, 2 * b, 3 * b + ScratchSize, std::int64_t(1 << 20) + 3})
        cases.push_back({size, true});
    cases.push_back({1000, false});
    return cases;
}

class WorkerDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(WorkerDigest, ThroughTheWorker)
{
    const DigestCase c = GetParam();
    TempDir dir;
    const std::string folder = dir.Path() + (c.folderEndsWithDelimiter ? std::string(1, TestPathDelim) : "");
    const std::string path = WriteFile(dir.FilePath("digest.bin"),
                                       randomBytes(static_cast<std::size_t>(c.size), static_cast<unsigned>(c.size)));
    const std::string expected = referenceDigest(path);
    ASSERT_EQ(expected.size(), 32u);

    TFileDat job{"digest.bin", folder, "", {}};
    std::vector<std::string> events;
    auto* worker = new CMd5Thread;
    // The test keeps the record alive until the worker has ended.
    worker->FFileDat = std::shared_ptr<TFileDat>(std::shared_ptr<TFileDat>(), &job);
    worker->FShowDigest = [&] { events.push_back("show " + job.MD5Str); };
    worker->OnTerminate = [&](TThread*) { events.push_back("end"); };
    worker->FreeOnTerminate = true;
    worker->SetPriority(TThreadPriority::tpLower);
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[0], "show " + expected);
    EXPECT_EQ(events[1], "end");
    EXPECT_EQ(job.MD5Str, expected);
}

INSTANTIATE_TEST_SUITE_P(Worker, WorkerDigest, ::testing::ValuesIn(digestCases()), [](const auto& info) {
    return std::to_string(info.param.size) + (info.param.folderEndsWithDelimiter ? "Bytes" : "BytesFolderWithoutDelimiter");
});

TEST_F(Worker, PercentMatchesExtendedArithmetic)
{
    for (std::uint64_t n = 1; n <= 400; ++n) {
        for (std::uint64_t i = 0; i < n; ++i)
            ASSERT_EQ(BlockPercent(i, n), referencePercent(i, n)) << i << " of " << n;
    }
    std::mt19937_64 random(7);
    for (int k = 0; k < 200000; ++k) {
        const int bits = 1 + static_cast<int>(random() % 64);
        const std::uint64_t n = bits == 64 ? std::max<std::uint64_t>(random(), 1) : 1 + random() % (std::uint64_t(1) << bits);
        const std::uint64_t i = random() % n;
        ASSERT_EQ(BlockPercent(i, n), referencePercent(i, n)) << i << " of " << n;
    }
    // The ends of the range, and halves where the roundings meet.
    const std::uint64_t top = ~std::uint64_t(0);
    for (const std::uint64_t n : {top, top - 1, std::uint64_t(1) << 63, (std::uint64_t(1) << 63) + 1,
                                  std::uint64_t(200), std::uint64_t(3) << 61}) {
        for (const std::uint64_t i : {std::uint64_t(1), std::uint64_t(2), n / 2, n / 2 + 1, n / 200, n / 200 + 1,
                                      n / 8, 3 * (n / 8), n - 2, n - 1}) {
            if (i < n) {
                ASSERT_EQ(BlockPercent(i, n), referencePercent(i, n)) << i << " of " << n;
            }
        }
    }
}

struct ProgressCase {
    int blocks;
    int rest;
};

void PrintTo(const ProgressCase& c, std::ostream* out)
{
    *out << c.blocks << " blocks, rest " << c.rest;
}

std::vector<ProgressCase> progressCases()
{
    std::vector<ProgressCase> cases;
    for (const int blocks : {0, 1, 2, 8, 40, 200}) {
        for (const int rest : {0, 1000})
            cases.push_back({blocks, rest});
    }
    return cases;
}

class PercentsPosted : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(PercentsPosted, PerFile)
{
    const auto [blocks, rest] = GetParam();
    TempDir dir;
    const std::string path =
        WriteFile(dir.FilePath("progress.bin"), std::string(std::size_t(blocks) * BufSize + std::size_t(rest), 'q'));

    Receiver receiver;
    CMd5Thread worker;
    worker.FProgressMsg = ProgressMsg;
    worker.FProgressWnd = receiver.handle;
    EXPECT_EQ(worker.HashFile(path), upper(referenceDigest(path)));
    ProcessPostedMessages();

    EXPECT_EQ(receiver.percents, expectedPercents(std::uint64_t(blocks)));
    // The sequences that show the rounding rules at work.
    if (blocks < 2) {
        EXPECT_TRUE(receiver.percents.empty());
    }
    if (blocks == 2) {
        EXPECT_EQ(receiver.percents, std::vector<int>({50}));
    }
    if (blocks == 8) {  // 12.5, 37.5, 62.5 and 87.5 go to the even neighbour
        EXPECT_EQ(receiver.percents, std::vector<int>({12, 25, 38, 50, 62, 75, 88}));
    }
    if (blocks == 40) {  // block 23 gives 57.5, which rounds to 58
        EXPECT_EQ(std::count(receiver.percents.begin(), receiver.percents.end(), 58), 1);
        EXPECT_EQ(std::count(receiver.percents.begin(), receiver.percents.end(), 57), 0);
    }
    if (blocks == 200) {
        // 59 / 200 lies just below 0.295 in 64 bits, so block 59 gives 29 again
        // and posts nothing; the last block gives 100.
        const auto at29 = std::find(receiver.percents.begin(), receiver.percents.end(), 29);
        ASSERT_TRUE(at29 != receiver.percents.end() && at29 + 1 != receiver.percents.end());
        EXPECT_EQ(*(at29 + 1), 30);
        EXPECT_EQ(receiver.percents.back(), 100);
        EXPECT_EQ(BlockPercent(59, 200), 29);
    }
}

INSTANTIATE_TEST_SUITE_P(Worker, PercentsPosted, ::testing::ValuesIn(progressCases()), [](const auto& info) {
    return std::to_string(info.param.blocks) + "BlocksRest" + std::to_string(info.param.rest);
});

struct StopCase {
    const char* name;
    std::int64_t size;
    bool throughTheThread;
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

const StopCase stopCases[] = {
    {"AtTheStartOfTheThread", 3 * std::int64_t(BufSize), true},
    {"AfterAFullBlock", 8 * std::int64_t(BufSize) + 5, false},
    {"BeforeTheRest", 100, false},
    {"BeforeFinishingTheDigest", 0, false},
};

class StoppedBeforeEachStopPoint : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedBeforeEachStopPoint, GivesNoDigest)
{
    const StopCase& c = GetParam();
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("stop.bin"), std::string(static_cast<std::size_t>(c.size), 's'));
    Receiver receiver;
    TFileDat job{"stop.bin", dir.Path(), "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome, &receiver);
    worker->FreeOnTerminate = false;  // looked at after its end
    worker->Terminate();
    if (c.throughTheThread) {
        worker->Resume();
        EXPECT_TRUE(WaitUntil([&] { return outcome.ended; }));
        worker->WaitFor();
    } else {
        EXPECT_EQ(worker->HashFile(path), std::string());
    }
    ProcessPostedMessages();
    EXPECT_FALSE(outcome.shown);
    EXPECT_EQ(job.MD5Str, std::string());
    EXPECT_TRUE(receiver.percents.empty());  // the first block's 0 is never posted
    delete worker;
}

INSTANTIATE_TEST_SUITE_P(Worker, StoppedBeforeEachStopPoint, ::testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Worker, StopWhileHashingEndsPromptlyWithoutDigest)
{
    // Large and sparse: zeros hash quickly but not instantly.
    makeSparseFile(m_dir.FilePath("large.bin"), std::int64_t(1) << 30);
    Receiver receiver;
    TFileDat job{"large.bin", m_dir.Path() + TestPathDelim, "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome, &receiver);
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return !receiver.percents.empty(); }));
    EXPECT_LT(receiver.percents.back(), 100);
    stopWorker(worker);  // WaitFor returning is the promptness being tested
    ProcessPostedMessages();
    EXPECT_FALSE(outcome.shown);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(job.MD5Str, std::string());
    EXPECT_LT(receiver.percents.back(), 100);
}

// What the worker cannot open ends it quietly: no digest, the end handler
// runs, and the thread keeps the file-open error.
struct UnhashableCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const UnhashableCase& c, std::ostream* out)
{
    *out << c.name;
}

const UnhashableCase unhashableCases[] = {
    {"MissingFile", [](const std::string&) {}},
    {"Directory", [](const std::string& path) { std::filesystem::create_directory(FsPath(path)); }},
#ifndef _WIN32
    {"FifoWithoutAWriter", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
#endif
};

class FilesThatCannotBeHashed : public ::testing::TestWithParam<UnhashableCase> {};

TEST_P(FilesThatCannotBeHashed, EndTheWorkerWithoutDigest)
{
    TempDir dir;
    GetParam().make(dir.FilePath("target"));
    TFileDat job{"target", dir.Path(), "", {}};
    const Outcome outcome = runJob(job);
    EXPECT_FALSE(outcome.shown);
    EXPECT_EQ(job.MD5Str, std::string());
    EXPECT_TRUE(failedWith<EFOpenError>(outcome));
}

INSTANTIATE_TEST_SUITE_P(Worker, FilesThatCannotBeHashed, ::testing::ValuesIn(unhashableCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef _WIN32

// A helper process that holds a file open for writing: the test program
// started again with this argument. It opens the file, says so on its
// standard output and keeps it open until its standard input closes.
constexpr wchar_t HoldArgument[] = L"--quorvel-hold-for-writing=";

const bool holderMode = [] {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring argument = arguments[i];
        if (argument.rfind(HoldArgument, 0) != 0)
            continue;
        const std::wstring path = argument.substr(std::wcslen(HoldArgument));
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        const char* answer = file == INVALID_HANDLE_VALUE ? "failed\n" : "held\n";
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), answer, static_cast<DWORD>(std::strlen(answer)), &done, nullptr);
        char byte;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &done, nullptr) && done > 0) {
        }
        ExitProcess(file == INVALID_HANDLE_VALUE ? 1 : 0);
    }
    LocalFree(arguments);
    return false;
}();

// Another program holding the file open for writing.
class WritingProcess {
public:
    explicit WritingProcess(const std::string& path)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        if (!CreatePipe(&childIn, &m_toChild, &inherit, 0) || !CreatePipe(&m_fromChild, &childOut, &inherit, 0))
            return;
        SetHandleInformation(m_toChild, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_fromChild, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" \"" + HoldArgument + TestUtf16(path) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &m_child)) {
            CloseHandle(m_child.hThread);
            m_child.hThread = nullptr;
        }
        CloseHandle(childIn);
        CloseHandle(childOut);
        char answer[8] = {};
        DWORD got = 0;
        if (m_child.hProcess && ReadFile(m_fromChild, answer, 5, &got, nullptr))
            m_holding = std::string(answer, got) == "held\n";
    }
    ~WritingProcess()
    {
        CloseHandle(m_toChild);  // the child's standard input ends: it lets go and exits
        if (m_child.hProcess) {
            WaitForSingleObject(m_child.hProcess, 10000);
            CloseHandle(m_child.hProcess);
        }
        CloseHandle(m_fromChild);
    }
    WritingProcess(const WritingProcess&) = delete;
    WritingProcess& operator=(const WritingProcess&) = delete;

    bool holding() const { return m_holding; }

private:
    HANDLE m_toChild = nullptr;
    HANDLE m_fromChild = nullptr;
    PROCESS_INFORMATION m_child{};
    bool m_holding = false;
};

// A file another program holds open for writing cannot be opened with writing
// denied to others: the job ends with no digest. Once that program has let
// go, the same file hashes.
TEST_F(Worker, FileHeldOpenForWritingByAnotherProgramGivesNoDigest)
{
    const std::string path = WriteFile(m_dir.FilePath("held.bin"), randomBytes(100000, 5));
    TFileDat job{"held.bin", m_dir.Path(), "", {}};
    {
        WritingProcess writer(path);
        ASSERT_TRUE(writer.holding());
        const Outcome outcome = runJob(job);
        EXPECT_FALSE(outcome.shown);
        EXPECT_EQ(job.MD5Str, std::string());
        EXPECT_TRUE(failedWith<EFOpenError>(outcome));
    }
    const Outcome outcome = runJob(job);
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(job.MD5Str, referenceDigest(path));
}

// The same with a handle of this process that shares everything.
TEST_F(Worker, FileHeldOpenForWritingByAHandleGivesNoDigest)
{
    const std::string path = WriteFile(m_dir.FilePath("held.bin"), "abc");
    const HANDLE writer = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    TFileDat job{"held.bin", m_dir.Path(), "", {}};
    const Outcome outcome = runJob(job);
    CloseHandle(writer);
    EXPECT_FALSE(outcome.shown);
    EXPECT_EQ(job.MD5Str, std::string());
    EXPECT_TRUE(failedWith<EFOpenError>(outcome));
}

// While the worker reads the file nobody can write it, so the digest is that
// of the file as it was: an attempt to shorten it while it is hashed fails.
TEST_F(Worker, FileCannotBeShortenedWhileHashed)
{
    const std::string path = m_dir.FilePath("kept.bin");
    makeSparseFile(path, std::int64_t(64) << 20, {12345});
    const std::string expected = referenceDigest(path);
    Receiver receiver;
    DWORD writeError = 0;
    receiver.onMessage = [&] {
        if (receiver.percents.size() != 1)
            return;
        const HANDLE file = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        writeError = GetLastError();
        if (file != INVALID_HANDLE_VALUE) {
            SetEndOfFile(file);  // at 0: the file would be empty
            CloseHandle(file);
            writeError = 0;
        }
    };
    TFileDat job{"kept.bin", m_dir.Path(), "", {}};
    const Outcome outcome = runJob(job, &receiver);
    EXPECT_EQ(writeError, DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(outcome.shown);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(job.MD5Str, expected);
}

// Names in Cyrillic and in scripts Windows-1251 lacks reach the system whole.
class NamesInAnyScript : public ::testing::TestWithParam<const char*> {};

TEST_P(NamesInAnyScript, AreHashed)
{
    TempDir dir;
    // The folder too, since the worker joins the two.
    const std::string folder = dir.FilePath("Папка");
    const std::string name = GetParam();
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(folder)));
    const std::string path = WriteFile(folder + TestPathDelim + name, randomBytes(70000, 9));
    TFileDat job{name, folder, "", {}};
    const Outcome outcome = runJob(job);
    EXPECT_TRUE(outcome.shown);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(job.MD5Str, referenceDigest(path));
    EXPECT_EQ(job.MD5Str.size(), 32u);
}

INSTANTIATE_TEST_SUITE_P(Worker, NamesInAnyScript,
                         ::testing::Values("Контрольная сумма.iso", "αρχείο.bin", "ファイル.dat"),
                         [](const auto& info) { return "Script" + std::to_string(info.index); });

#else

TEST_F(Worker, FileShortenedWhileHashedGivesNoDigest)
{
    const std::string path = m_dir.FilePath("shrinking.bin");
    makeSparseFile(path, std::int64_t(1) << 30);
    Receiver receiver;
    receiver.onMessage = [&] {
        if (receiver.percents.size() == 1) {
            EXPECT_EQ(::truncate(path.c_str(), BufSize * 3 + 7), 0);
        }
    };
    TFileDat job{"shrinking.bin", m_dir.Path(), "", {}};
    const Outcome outcome = runJob(job, &receiver);
    EXPECT_FALSE(outcome.shown);
    EXPECT_EQ(job.MD5Str, std::string());
    EXPECT_TRUE(failedWith<EReadError>(outcome));
}

#endif

// One result, whatever the read was for: every digest it computed, MD5 as
// the label shows it (lowercase) among them unless it was left out, and one
// read's result never carried into the next.
TEST_F(Worker, TheReadsResultHoldsEveryDigestItComputed)
{
    const std::string bytes = randomBytes(3 * BufSize + 11, 33);
    const std::string path = WriteFile(m_dir.FilePath("result.bin"), bytes);
    CMd5Thread worker;
    worker.FSideKinds = {TDigestKind::dkSha256};
    ASSERT_EQ(worker.HashFile(path), upper(referenceDigest(path)));
    EXPECT_EQ(worker.FResult.Digests, (TDigests{{TDigestKind::dkMd5, referenceDigest(path)},
                                                {TDigestKind::dkSha256, ReferenceDigest(TDigestKind::dkSha256, bytes)}}));
    EXPECT_FALSE(worker.FResult.Comparison);
    worker.FMd5 = false;
    worker.FSideKinds = {TDigestKind::dkSha1};
    EXPECT_EQ(worker.HashFile(path), "");
    EXPECT_EQ(worker.FResult.Digests, (TDigests{{TDigestKind::dkSha1, ReferenceDigest(TDigestKind::dkSha1, bytes)}}));
}

// A read that must be of the file an earlier read saw reads nothing of
// another file by that name, or of the same file rewritten, even of the
// same size: it fails before its first byte.
TEST_F(Worker, AReadOfTheFileSeenBeforeRefusesAnotherOrAChangedOne)
{
    const std::string path = m_dir.FilePath("x.bin");
    WriteFile(path, "abc");
    CMd5Thread first;
    ASSERT_EQ(first.HashFile(path), upper(referenceDigest(path)));
    const TFileIdentity seen = first.FResult.Identity;
    CMd5Thread same;
    same.FSameFileAs = seen;
    EXPECT_EQ(same.HashFile(path), upper(referenceDigest(path)));
    EXPECT_EQ(same.FResult.Identity, seen);

    const auto refused = [&] {
        CMd5Thread again;
        again.FSameFileAs = seen;
        try {
            again.HashFile(path);
        } catch (const EStreamError& e) {
            return e.Reason() == TStreamFailure::sfChangedSince;
        }
        return false;
    };
    // Rewritten where it is, of the same size, its time moved on as a
    // writer's moves it; then put back, as a copy that keeps times does.
    const auto written = std::filesystem::last_write_time(FsPath(path));
    WriteFile(path, "abd");
    std::filesystem::last_write_time(FsPath(path), written + std::chrono::seconds(2));
    EXPECT_TRUE(refused());
    std::filesystem::last_write_time(FsPath(path), written);
    EXPECT_TRUE(refused());
    // Another file put in its place, with the old time and size.
    const std::string other = m_dir.FilePath("other.bin");
    WriteFile(other, "abc");
    std::filesystem::last_write_time(FsPath(other), written);
    std::filesystem::rename(FsPath(other), FsPath(path));
    EXPECT_TRUE(refused());
}

TEST_F(Worker, FileBeyondFourGibibytesIsHashedWhole)
{
#ifdef QUORVEL_SANITIZED
    GTEST_SKIP() << "too slow under the sanitizers; the ordinary build runs it";
#endif
    // Sparse, with marks past 4 GiB so that a length or offset that wrapped at
    // 32 bits would change the digest.
    const std::string path = m_dir.FilePath("huge.bin");
    const std::int64_t size = (std::int64_t(1) << 32) + 12345;
    makeSparseFile(path, size,
                   {0, std::int64_t(1) << 31, (std::int64_t(1) << 32) - 3, (std::int64_t(1) << 32) + 100, size - 5});
    CMd5Thread worker;
    EXPECT_EQ(worker.HashFile(path), upper(referenceDigest(path)));
    std::filesystem::remove(FsPath(path));
}

// ---- A SHA digest in the same read ------------------------------------------

struct SideCase {
    TDigestKind kind;
    std::int64_t size;
};

void PrintTo(const SideCase& c, std::ostream* out)
{
    *out << DigestKindName(c.kind) << ", " << c.size << " bytes";
}

std::vector<SideCase> sideCases()
{
    const std::int64_t b = BufSize;
    std::vector<SideCase> cases;
    for (const TDigestKind kind : {TDigestKind::dkSha1, TDigestKind::dkSha256, TDigestKind::dkSha512, TDigestKind::dkSha3_256,
                                    TDigestKind::dkBlake2b})
        // Up to more than every buffer of the side holds, each one filled
        // by blocks that do not divide it.
        for (const std::int64_t size : {std::int64_t(0), std::int64_t(1), b, 3 * b + 17, std::int64_t(1 << 20) + 3,
                                        std::int64_t(TReadAhead::DefaultBuffers * TReadAhead::DefaultBufferSize) + 5 * b + 9})
            cases.push_back({kind, size});
    return cases;
}

class SideDigestOfTheRead : public ::testing::TestWithParam<SideCase> {};

// The whole job: the worker hands both digests to the window.
TEST_P(SideDigestOfTheRead, ComesWithTheMd5)
{
    const SideCase c = GetParam();
    TempDir dir;
    const std::string bytes = randomBytes(static_cast<std::size_t>(c.size), static_cast<unsigned>(c.size) + 9);
    const std::string path = WriteFile(dir.FilePath("side.bin"), bytes);
    TFileDat job{"side.bin", dir.Path(), "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome);
    worker->FSideKinds = {c.kind};
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return outcome.ended; }));
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(job.MD5Str, referenceDigest(path));
    EXPECT_EQ(job.OtherDigests, (std::map<TDigestKind, std::string>{{c.kind, ReferenceDigest(c.kind, bytes)}}));
}

INSTANTIATE_TEST_SUITE_P(Worker, SideDigestOfTheRead, ::testing::ValuesIn(sideCases()), [](const auto& info) {
    std::string name = DigestKindName(info.param.kind);
    std::erase(name, '-');
    return name + "Of" + std::to_string(info.param.size) + "Bytes";
});

TEST_F(Worker, NoSideDigestIsAskedForByDefault)
{
    const std::string path = WriteFile(m_dir.FilePath("plain.bin"), randomBytes(5000, 5));
    TFileDat job{"plain.bin", m_dir.Path(), "", {}};
    const Outcome outcome = runJob(job);
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(job.MD5Str, referenceDigest(path));
    EXPECT_TRUE(job.OtherDigests.empty());
}

// Several kinds at once, each once however often asked for; the creator's
// own question runs on the worker's thread before the file is opened.
TEST_F(Worker, SeveralSideDigestsAndThoseAskedForOnTheWorkersThread)
{
    const std::string bytes = randomBytes(TReadAhead::DefaultBuffers * TReadAhead::DefaultBufferSize + 3 * BufSize + 5, 21);
    const std::string path = WriteFile(m_dir.FilePath("several.bin"), bytes);
    TFileDat job{"several.bin", m_dir.Path(), "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome);
    worker->FSideKinds = {TDigestKind::dkSha256, TDigestKind::dkSha1};
    std::thread::id askedOn;
    worker->FPlanRead = [&askedOn] {
        askedOn = std::this_thread::get_id();
        return CMd5Thread::TReadPlan{std::nullopt, {TDigestKind::dkSha512, TDigestKind::dkSha256}, std::nullopt};
    };
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return outcome.ended; }));
    EXPECT_TRUE(outcome.shown);
    EXPECT_NE(askedOn, std::thread::id());
    EXPECT_NE(askedOn, std::this_thread::get_id());
    EXPECT_EQ(job.MD5Str, referenceDigest(path));
    EXPECT_EQ(job.OtherDigests, (std::map<TDigestKind, std::string>{
                                  {TDigestKind::dkSha1, ReferenceDigest(TDigestKind::dkSha1, bytes)},
                                  {TDigestKind::dkSha256, ReferenceDigest(TDigestKind::dkSha256, bytes)},
                                  {TDigestKind::dkSha512, ReferenceDigest(TDigestKind::dkSha512, bytes)},
                              }));
}

// The creator's look before the read may name another file: that one is
// read, and the record names it once its digest is stored; a stopped job's
// record keeps the name it had.
TEST_F(Worker, APlanThatNamesAnotherFileHasItReadAndNamed)
{
    const std::string bytes = randomBytes(2 * BufSize + 17, 31);
    TempDir other;
    const std::string path = WriteFile(other.FilePath("other.bin"), bytes);
    WriteFile(m_dir.FilePath("asked.bin"), randomBytes(100, 32));
    TFileDat job{"asked.bin", m_dir.Path(), "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome);
    worker->FPlanRead = [&path] { return CMd5Thread::TReadPlan{path, {TDigestKind::dkSha1}, std::nullopt}; };
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return outcome.ended; }));
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(job.MD5Str, referenceDigest(path));
    EXPECT_EQ(job.OtherDigests.at(TDigestKind::dkSha1), ReferenceDigest(TDigestKind::dkSha1, bytes));
    EXPECT_EQ(job.FileName, "other.bin");
    EXPECT_EQ(IncludeTrailingPathDelimiter(job.FilePath), IncludeTrailingPathDelimiter(other.Path()));

    makeSparseFile(other.FilePath("large.bin"), std::int64_t(1) << 30);
    Receiver receiver;
    TFileDat stopped{"asked.bin", m_dir.Path(), "", {}};
    Outcome stoppedOutcome;
    worker = newWorker(stopped, stoppedOutcome, &receiver);
    worker->FPlanRead = [large = other.FilePath("large.bin")] { return CMd5Thread::TReadPlan{large, {}, std::nullopt}; };
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return !receiver.percents.empty(); }));
    stopWorker(worker);
    ProcessPostedMessages();
    EXPECT_FALSE(stoppedOutcome.shown);
    EXPECT_EQ(stopped.FileName, "asked.bin");
}

TEST_F(Worker, AStoppedJobGivesNoSideDigestAndLeavesNoThread)
{
    makeSparseFile(m_dir.FilePath("large.bin"), std::int64_t(1) << 30);
    Receiver receiver;
    TFileDat job{"large.bin", m_dir.Path(), "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome, &receiver);
    worker->FSideKinds = {TDigestKind::dkSha512, TDigestKind::dkSha1};
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return !receiver.percents.empty(); }));
    stopWorker(worker);  // returns once the side's thread has ended too
    ProcessPostedMessages();
    EXPECT_FALSE(outcome.shown);
    EXPECT_TRUE(job.OtherDigests.empty());
}

// A second file compared with the file in the same read, byte for byte:
// the same bytes only, the second ending where the first ends; a second
// file that cannot be read says why. The file's digest comes either way.
struct ComparisonCase {
    const char* name;
    std::string (*second)(const std::string& first);  // the second file's bytes
    bool same;
    std::optional<TStreamFailure> failure = std::nullopt;  // the second is not a readable file
};

// The bytes with one bit of one byte changed.
std::string flipped(const std::string& bytes, std::size_t at)
{
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    return changed;
}

const ComparisonCase comparisonCases[] = {
    {"equal", [](const std::string& first) { return first; }, true},
    {"differs_in_the_first_byte", [](const std::string& first) { return flipped(first, 0); }, false},
    {"differs_in_the_last_byte", [](const std::string& first) { return flipped(first, first.size() - 1); }, false},
    {"differs_at_a_buffers_end",
     [](const std::string& first) { return flipped(first, TReadAhead::DefaultBufferSize - 1); }, false},
    {"shorter", [](const std::string& first) { return first.substr(0, first.size() - 1); }, false},
    {"longer", [](const std::string& first) { return first + std::string(1, 'X'); }, false},
    {"empty", [](const std::string&) { return std::string(); }, false},
    {"missing", nullptr, false, TStreamFailure::sfNotFound},
};

class ComparedInTheSameRead : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(ComparedInTheSameRead, SaysWhetherTheBytesAreTheSame)
{
    const ComparisonCase& c = GetParam();
    TempDir dir;
    const std::string bytes = randomBytes(2 * TReadAhead::DefaultBufferSize + 3 * BufSize + 17, 51);
    const std::string path = WriteFile(dir.FilePath("first.bin"), bytes);
    const std::string second = dir.FilePath("second.bin");
    if (c.second)
        WriteFile(second, c.second(bytes));
    TFileDat job{"first.bin", dir.Path(), "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome);
    std::optional<TComparison> found;
    worker->FPlanRead = [&second] { return CMd5Thread::TReadPlan{std::nullopt, {}, second}; };
    worker->FShowDigest = [&] {
        outcome.shown = true;
        found = worker->FResult.Comparison;
    };
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return outcome.ended; }));
    EXPECT_FALSE(outcome.failure);
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(job.MD5Str, referenceDigest(path));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Same, c.same);
    EXPECT_EQ(static_cast<bool>(found->Failure), c.failure.has_value());
    if (c.failure) {
        try {
            std::rethrow_exception(found->Failure);
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Reason(), *c.failure);
        } catch (...) {
            ADD_FAILURE() << "not a stream's error";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Worker, ComparedInTheSameRead, ::testing::ValuesIn(comparisonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A thread of the read that the system cannot start (no room for its stack,
// a limit on threads): the first digest's, a later one's, or MD5's, started
// last. The job ends with the system's error, without a digest, and the
// threads started before the refused one are not left waiting for buffers.
class NoRoomForAThreadOfTheRead : public ::testing::TestWithParam<int> {};

TEST_P(NoRoomForAThreadOfTheRead, EndsTheJobWithTheSystemsError)
{
    TempDir dir;
    WriteFile(dir.FilePath("fine.bin"), randomBytes(3 * BufSize, 41));
    TFileDat job{"fine.bin", dir.Path(), "", {}};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome);
    worker->FSideKinds = {TDigestKind::dkSha256, TDigestKind::dkSha1};
    TThreadStartRefusal refusal(typeid(TReadAheadThread), GetParam());
    worker->Resume();
    ASSERT_TRUE(WaitUntil([&] { return outcome.ended; })) << "the worker did not end";
    EXPECT_TRUE(refusal.Refused());
    EXPECT_FALSE(outcome.shown);
    EXPECT_TRUE(job.MD5Str.empty());
    ASSERT_TRUE(failedWith<std::system_error>(outcome));
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
    }
}

INSTANTIATE_TEST_SUITE_P(Worker, NoRoomForAThreadOfTheRead, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "refused_after_" + std::to_string(info.param); });

// The read's side: buffers of every fill, more than the pool holds at once,
// by a reader faster than the digests; several digests of one read, each
// with every byte once and in order.
TEST(SideDigest, AnyBuffersGiveTheDigestOfTheirBytes)
{
    const std::string bytes = randomBytes(9 * 65536 + 321, 77);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::mt19937 random(1);
    for (const std::size_t buffers : {std::size_t(1), std::size_t(3)}) {
        TReadAhead readAhead(buffers, 65536);
        std::vector<std::unique_ptr<TSideDigest>> sides;
        for (const TDigestKind kind : {TDigestKind::dkSha1, TDigestKind::dkSha256, TDigestKind::dkSha512, TDigestKind::dkSha3_256,
                                    TDigestKind::dkBlake2b})
            sides.push_back(std::make_unique<TSideDigest>(kind, readAhead, nullptr));
        for (std::size_t at = 0; at < bytes.size();) {
            std::uint8_t* room = readAhead.Room();
            ASSERT_NE(room, nullptr);
            // Empty buffers too: a reader may publish one at the end.
            const std::size_t fill = std::min<std::size_t>(bytes.size() - at, random() % (readAhead.BufferSize() + 1));
            std::memcpy(room, data + at, fill);
            readAhead.Publish(fill);
            at += fill;
        }
        readAhead.End();
        for (const auto& side : sides)
            EXPECT_EQ(side->Finish(), ReferenceDigest(side->Kind(), bytes))
                << DigestKindName(side->Kind()) << " over " << buffers << " buffers";
    }
    {
        TReadAhead readAhead(2, 4096);
        TSideDigest nothing(TDigestKind::dkSha256, readAhead, nullptr);
        readAhead.End();
        EXPECT_EQ(nothing.Finish(), ReferenceDigest(TDigestKind::dkSha256, std::string()));
    }
}

// Told to stop while the pool is full: the digest gives the read up after
// its first step, before it gives any buffer back, so that a reader waiting
// for room goes on at once; no digest comes of it.
TEST(SideDigest, AStopGivesTheReadUp)
{
    TReadAhead readAhead(2, 8 * TSideDigest::Step);
    // The digest may take the first buffer at once; its first look at the
    // stop waits until the pool is full, however the threads are scheduled.
    std::promise<void> full;
    const std::shared_future<void> isFull = full.get_future().share();
    int asked = 0;
    TSideDigest side(TDigestKind::dkSha512, readAhead, [&asked, isFull] {
        isFull.wait();
        return ++asked > 0;
    });
    for (int i = 0; i < 2; ++i) {
        std::uint8_t* room = readAhead.Room();
        EXPECT_NE(room, nullptr) << "buffer " << i;
        if (!room)
            break;
        std::memset(room, i, readAhead.BufferSize());
        readAhead.Publish(readAhead.BufferSize());
    }
    full.set_value();
    EXPECT_EQ(readAhead.Room(), nullptr);
    EXPECT_TRUE(readAhead.Stopped());
    EXPECT_EQ(side.Finish(), std::string());
    EXPECT_EQ(asked, 1);
}

// The pool itself: readers at different paces see every buffer in order and
// once; one that leaves holds nobody up; a stop wakes a reader waiting for
// room and a digest waiting for bytes.
TEST(ReadAhead, EveryReaderTakesEveryBufferInOrder)
{
    constexpr std::size_t Buffers = 3;
    constexpr int Published = 40;
    TReadAhead readAhead(Buffers, 16);
    const std::size_t fast = readAhead.AddReader();
    const std::size_t slow = readAhead.AddReader();
    const std::size_t leaving = readAhead.AddReader();
    std::vector<int> seenFast;
    std::vector<int> seenSlow;
    std::vector<int> seenLeaving;
    const auto take = [&readAhead](std::size_t reader, std::vector<int>& seen, int pause, int leaveAfter) {
        while (const auto bytes = readAhead.Next(reader)) {
            EXPECT_EQ(bytes->size(), std::size_t(1 + seen.size() % 16));
            seen.push_back((*bytes)[0]);
            if (static_cast<int>(seen.size()) == leaveAfter) {
                readAhead.Leave(reader);
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
            readAhead.Done(reader);
        }
    };
    std::thread fastThread(take, fast, std::ref(seenFast), 0, -1);
    std::thread slowThread(take, slow, std::ref(seenSlow), 300, -1);
    std::thread leavingThread(take, leaving, std::ref(seenLeaving), 0, 5);
    for (int i = 0; i < Published; ++i) {
        std::uint8_t* room = readAhead.Room();
        ASSERT_NE(room, nullptr);
        room[0] = static_cast<std::uint8_t>(i);
        readAhead.Publish(1 + static_cast<std::size_t>(i) % 16);
    }
    readAhead.End();
    fastThread.join();
    slowThread.join();
    leavingThread.join();
    std::vector<int> all(Published);
    for (int i = 0; i < Published; ++i)
        all[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(seenFast, all);
    EXPECT_EQ(seenSlow, all);
    EXPECT_EQ(seenLeaving, std::vector<int>(all.begin(), all.begin() + 5));
    EXPECT_FALSE(readAhead.Stopped());

    TReadAhead stopped(Buffers, 16);
    const std::size_t never = stopped.AddReader();
    for (std::size_t i = 0; i < Buffers; ++i) {
        ASSERT_NE(stopped.Room(), nullptr);
        stopped.Publish(16);
    }
    std::thread stopper([&stopped] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stopped.Stop();
    });
    EXPECT_EQ(stopped.Room(), nullptr);  // the pool was full: woken by the stop
    stopper.join();
    EXPECT_FALSE(stopped.Next(never).has_value());

    TReadAhead idle(Buffers, 16);
    const std::size_t waiting = idle.AddReader();
    std::thread idleStopper([&idle] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        idle.Stop();
    });
    EXPECT_FALSE(idle.Next(waiting).has_value());  // nothing published: woken by the stop
    idleStopper.join();
}

// A digest's side in pieces: each piece ends at a multiple of the piece size
// counted from the read's start, or at its buffer's end, whatever the
// buffers' fills; a piece that answers false gives the read up.
TEST(ReadAhead, PiecesEndAtEveryMultipleOfTheReadAndEveryBuffersEnd)
{
    struct Case {
        std::vector<std::size_t> fills;
        std::vector<std::uint64_t> ends;  // the read's length after each piece
    };
    const Case cases[] = {
        {{16, 16}, {8, 16, 24, 32}},
        {{5, 16, 3}, {5, 8, 16, 21, 24}},
        {{0, 11, 0, 13}, {8, 11, 16, 24}},
        {{12, 12, 12}, {8, 12, 16, 24, 32, 36}},
    };
    for (const Case& c : cases) {
        TReadAhead readAhead(2, 16);
        const std::size_t reader = readAhead.AddReader();
        std::vector<std::uint64_t> ends;
        std::string taken;
        std::thread digest([&] {
            EXPECT_TRUE(readAhead.TakeInPieces(reader, 8, [&](std::span<const std::uint8_t> bytes, std::uint64_t end) {
                taken.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                ends.push_back(end);
                return true;
            }));
        });
        std::string published;
        for (const std::size_t fill : c.fills) {
            std::uint8_t* room = readAhead.Room();
            if (!room) {
                ADD_FAILURE() << "the pool gave no room to a read nobody stopped";
                break;
            }
            for (std::size_t i = 0; i < fill; ++i) {
                const char next = static_cast<char>('a' + published.size() % 26);
                room[i] = static_cast<std::uint8_t>(next);
                published += next;
            }
            readAhead.Publish(fill);
        }
        readAhead.End();
        digest.join();
        EXPECT_EQ(ends, c.ends) << c.fills.size() << " buffers";
        EXPECT_EQ(taken, published);
    }

    // Answered false at the second piece: no third is handed on, and the
    // read is stopped for everyone.
    TReadAhead readAhead(2, 16);
    const std::size_t reader = readAhead.AddReader();
    ASSERT_NE(readAhead.Room(), nullptr);
    readAhead.Publish(16);
    ASSERT_NE(readAhead.Room(), nullptr);
    readAhead.Publish(16);
    int pieces = 0;
    EXPECT_FALSE(readAhead.TakeInPieces(reader, 8, [&pieces](std::span<const std::uint8_t>, std::uint64_t) {
        return ++pieces < 2;
    }));
    EXPECT_EQ(pieces, 2);
    EXPECT_TRUE(readAhead.Stopped());
    EXPECT_EQ(readAhead.Room(), nullptr);
}
