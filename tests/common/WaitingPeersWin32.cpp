#include "WaitingPeersWin32.h"

#include "HostWin32.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The wait of the pipe's server for a client.
OVERLAPPED& pipeWaiting()
{
    static OVERLAPPED waiting{};
    return waiting;
}

// Waits, up to a generous bound, until the name exists.
bool waitForName(const std::string& name)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!TestNameExists(name) && std::chrono::steady_clock::now() < end)
        Sleep(10);
    return TestNameExists(name);
}

// What the writer writes into the FIFO, read until it has closed its end.
// The FIFO is opened without waiting for a writer: should the writer's shell
// not have opened it yet, the read finds no data and no writer, and looks
// again.
std::string readWhatIsWritten(HANDLE reader)
{
    std::string all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        all += TestReadAll(reader);
        if (!all.empty() || std::chrono::steady_clock::now() >= end)
            return all + TestReadAll(reader);
        Sleep(10);
    }
}

}  // namespace

HANDLE OpenWith(const std::string& path, DWORD access, DWORD share)
{
    return CreateFileW(TestUtf16(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

std::string WaitingPipeName(const char* use)
{
    return std::string("\\\\.\\pipe\\quorvel-") + use + "-" + std::to_string(GetCurrentProcessId());
}

bool StartWaitingPipeServer(const std::string& name, std::vector<HANDLE>& held)
{
    const HANDLE server = CreateNamedPipeW(TestUtf16(name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                           PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE)
        return false;
    held.push_back(server);
    pipeWaiting() = OVERLAPPED{};
    pipeWaiting().hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    held.push_back(pipeWaiting().hEvent);
    EXPECT_FALSE(ConnectNamedPipe(server, &pipeWaiting()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    return true;
}

void ExpectServerStillWaiting(const std::string& name)
{
    EXPECT_EQ(WaitForSingleObject(pipeWaiting().hEvent, 0), DWORD(WAIT_TIMEOUT)) << "the server got a client";
    const HANDLE client =
        CreateFileW(TestUtf16(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(client, INVALID_HANDLE_VALUE) << "the server's one instance was taken: error " << GetLastError();
    if (client == INVALID_HANDLE_VALUE)
        return;
    EXPECT_EQ(WaitForSingleObject(pipeWaiting().hEvent, 10000), DWORD(WAIT_OBJECT_0)) << "the test's client went unseen";
    CloseHandle(client);
}

// Once let go the writer tells whether the test's reader had come by then:
// "released-after" when the marker "reader-comes" was there,
// "released-before" when someone else let it go first ("writing" is made
// just before it opens the FIFO).
bool StartWaitingWriter(const TempDir& dir)
{
    const std::string fifo = HostQuoted(HostPath(dir.FilePath("fifo")));
    return RunHostShell("mkfifo " + fifo, dir.Path())
           && StartHostShell("touch " + HostQuoted(HostPath(dir.FilePath("writing"))) + "; printf data > " + fifo
                             + " && if [ -e " + HostQuoted(HostPath(dir.FilePath("reader-comes")))
                             + " ]; then touch " + HostQuoted(HostPath(dir.FilePath("released-after")))
                             + "; else touch " + HostQuoted(HostPath(dir.FilePath("released-before"))) + "; fi")
           && waitForName(dir.FilePath("writing"));
}

void ExpectWriterStillWaiting(const TempDir& dir)
{
    const std::string fifo = dir.FilePath("fifo");
    const std::string before = dir.FilePath("released-before");
    const std::string after = dir.FilePath("released-after");
    EXPECT_FALSE(TestNameExists(before)) << "the writer was let go";
    WriteFile(dir.FilePath("reader-comes"), "");
    const HANDLE reader = CreateFileW(TestUtf16(fifo).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE) {
        EXPECT_EQ(readWhatIsWritten(reader), "data");
        CloseHandle(reader);
        // The writer has written and gone: it says who let it go.
        waitForName(after);
        EXPECT_TRUE(TestNameExists(after)) << "the writer did not wait for the test's reader";
        EXPECT_FALSE(TestNameExists(before)) << "the writer was let go before the test's reader came";
    }
    // Windows removes a file by opening it: the host removes the FIFO.
    RunHostShell("rm -f " + HostQuoted(HostPath(fifo)), dir.Path());
}
