// The read-only file stream: what it refuses to open, reads, how it keeps
// others from writing (Windows) or notices a file that changes under it, and
// file names in any script. Also the path and text helpers.

#include "FileStream.h"
#include "SysUtils.h"

#include "TestFiles.h"
#include "Unreadable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>

#ifdef _WIN32
#include "FileSystem.h"
#include "HostWin32.h"
#include "TestWin32.h"
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Opens the path as the worker does; whether it opened, and the error's text
// and reason.
struct OpenResult {
    bool opened = false;
    std::int64_t size = -1;
    std::string error;
    TStreamFailure reason = TStreamFailure::sfReadError;
};

const char* nameOf(TStreamFailure reason)
{
    switch (reason) {
    case TStreamFailure::sfReadError:
        return "ReadError";
    case TStreamFailure::sfNotFound:
        return "NotFound";
    case TStreamFailure::sfAccessDenied:
        return "AccessDenied";
    case TStreamFailure::sfNotRegularFile:
        return "NotRegularFile";
    case TStreamFailure::sfInUse:
        return "InUse";
    case TStreamFailure::sfChanged:
        return "Changed";
    case TStreamFailure::sfChangedSince:
        return "ChangedSince";
    case TStreamFailure::sfOpenedForWriting:
        return "OpenedForWriting";
    }
    return "?";
}

// The reason a failing call raised, or nothing when it did not fail.
template <class Call>
std::string reasonOf(Call call)
{
    try {
        call();
    } catch (const EStreamError& e) {
        return nameOf(e.Reason());
    }
    return "none";
}

OpenResult openForHashing(const std::string& path)
{
    OpenResult result;
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        result.opened = true;
        result.size = stream.Size();
    } catch (const EFOpenError& e) {
        result.error = e.what();
        result.reason = e.Reason();
    }
    return result;
}

// One kind of thing at a path, made by the test; the stream must open it
// exactly when it is a regular file (or a link to one).
struct Kind {
    const char* name;
    bool opens;
    // Why it is refused (when it is).
    TStreamFailure reason;
    // Makes it at the path in the folder; may return another path to open.
    std::function<std::string(const TempDir& dir, const std::string& path)> make;
};

void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.name;
}

std::string regular(const TempDir&, const std::string& path)
{
    return WriteFile(path, "abc");
}

std::string missing(const TempDir&, const std::string& path)
{
    return path;
}

std::string directory(const TempDir&, const std::string& path)
{
    std::filesystem::create_directory(FsPath(path));
    return path;
}

#ifdef _WIN32

// A name that the row does not make.
std::function<std::string(const TempDir&, const std::string&)> fixed(const char* name)
{
    return [name](const TempDir&, const std::string&) { return std::string(name); };
}

// A file made in another script, to show that the name reaches the system
// whole: the bytes are UTF-8, the system's call takes UTF-16. The folder's
// listing must show the name as the UTF-16 literal has it.
std::string named(const TempDir& dir, const std::string& name, const wchar_t* wide)
{
    const std::string path = WriteFile(dir.FilePath(name), "abc");
    bool listed = false;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(dir.Path())))
        listed = listed || entry.path().filename().wstring() == wide;
    EXPECT_TRUE(listed) << "no file named as the literal says";
    return path;
}

const Kind kinds[] = {
    {"RegularFile", true, TStreamFailure::sfReadError, regular},
    {"MissingFile", false, TStreamFailure::sfNotFound, missing},
    {"Directory", false, TStreamFailure::sfNotRegularFile, directory},
    {"NulDevice", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir&, const std::string&) { return std::string("NUL"); }},
    {"ConsoleInput", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir&, const std::string&) { return std::string("CONIN$"); }},
    {"NamedPipe", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir&, const std::string&) {
         // Left open until the process ends: the stream must refuse it while
         // it is there.
         const std::string name = "\\\\.\\pipe\\quorvel-filestream-" + std::to_string(GetCurrentProcessId());
         CreateNamedPipeW(TestUtf16(name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
         return name;
     }},
    {"CyrillicName", true, TStreamFailure::sfReadError,
     [](const TempDir& dir, const std::string&) {
         return named(dir, "Контрольная сумма.txt", L"Контрольная сумма.txt");
     }},
    {"GreekName", true, TStreamFailure::sfReadError,
     [](const TempDir& dir, const std::string&) { return named(dir, "αρχείο.bin", L"αρχείο.bin"); }},
    {"ChineseName", true, TStreamFailure::sfReadError,
     [](const TempDir& dir, const std::string&) { return named(dir, "文件.dat", L"文件.dat"); }},
    {"NameBeyondTheBasicPlane", true, TStreamFailure::sfReadError,
     [](const TempDir& dir, const std::string&) {
         return named(dir, "\xF0\x9F\x93\x84 file.txt", L"\U0001F4C4 file.txt");
     }},
    {"NameNotUtf8", false, TStreamFailure::sfNotFound,
     [](const TempDir& dir, const std::string&) { return dir.FilePath("\xCF\xF0\xE8.txt"); }},
    // Devices are refused by the name's form, before anything is asked of
    // them: a serial port resets its board when opened, even for no access.
    {"SerialPortName", false, TStreamFailure::sfNotRegularFile, fixed("COM1")},
    {"SerialPortNameWithAColon", false, TStreamFailure::sfNotRegularFile, fixed("com3:")},
    {"SerialPortInTheDeviceNamespace", false, TStreamFailure::sfNotRegularFile, fixed("\\\\.\\COM1")},
    {"SerialPortWithSuperscriptDigit", false, TStreamFailure::sfNotRegularFile, fixed("COM\u00B9")},
    {"DeviceNameWithExtensionInAFolder", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir& dir, const std::string&) { return dir.FilePath("COM1.txt"); }},
    {"NulWithSpaceAndExtension", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir& dir, const std::string&) { return dir.FilePath("nul .txt"); }},
    {"ConsoleName", false, TStreamFailure::sfNotRegularFile, fixed("CON")},
    {"PrinterName", false, TStreamFailure::sfNotRegularFile, fixed("lpt1.log")},
    {"PhysicalDrive", false, TStreamFailure::sfNotRegularFile, fixed("\\\\.\\PhysicalDrive0")},
    {"Volume", false, TStreamFailure::sfNotRegularFile, fixed("\\\\.\\C:")},
    {"GlobalRootDevice", false, TStreamFailure::sfNotRegularFile, fixed("\\\\?\\GLOBALROOT\\Device\\Null")},
    {"VerbatimDeviceName", false, TStreamFailure::sfNotRegularFile, fixed("\\\\?\\COM1")},
    {"PipeByForwardSlashes", false, TStreamFailure::sfNotRegularFile, fixed("//./pipe/quorvel-no-such-pipe")},
    {"PipeOfThisMachineByUnc", false, TStreamFailure::sfNotRegularFile, fixed("\\\\localhost\\pipe\\quorvel")},
    {"MailslotByUnc", false, TStreamFailure::sfNotRegularFile, fixed("\\\\localhost\\mailslot\\quorvel")},
    // A file on a disk by any of the names that lead to it.
    {"RegularFileByVerbatimName", true, TStreamFailure::sfReadError,
     [](const TempDir&, const std::string& path) { return "\\\\?\\" + WriteFile(path, "abc"); }},
    {"RegularFileInTheDeviceNamespace", true, TStreamFailure::sfReadError,
     [](const TempDir&, const std::string& path) { return "\\\\.\\" + WriteFile(path, "abc"); }},
    {"RegularFileByForwardSlashes", true, TStreamFailure::sfReadError,
     [](const TempDir&, const std::string& path) {
         std::string slashed = WriteFile(path, "abc");
         std::replace(slashed.begin(), slashed.end(), '\\', '/');
         return slashed;
     }},
    {"RegularFileNamedLikeADeviceButLonger", true, TStreamFailure::sfReadError,
     [](const TempDir& dir, const std::string&) { return WriteFile(dir.FilePath("COM10.txt"), "abc"); }},
};

#else

const Kind kinds[] = {
    {"RegularFile", true, TStreamFailure::sfReadError, regular},
    {"SymlinkToARegularFile", true, TStreamFailure::sfReadError,
     [](const TempDir& dir, const std::string& path) {
         WriteFile(dir.FilePath("real"), "abc");
         EXPECT_EQ(::symlink(dir.FilePath("real").c_str(), path.c_str()), 0);
         return path;
     }},
    {"MissingFile", false, TStreamFailure::sfNotFound, missing},
    {"Directory", false, TStreamFailure::sfNotRegularFile, directory},
    {"FifoWithoutAWriter", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir&, const std::string& path) {
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return path;
     }},
    {"CharacterDevice", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir&, const std::string&) { return std::string("/dev/zero"); }},
    {"Socket", false, TStreamFailure::sfNotRegularFile,
     [](const TempDir&, const std::string& path) {
         // Left bound until the process ends: the stream must refuse it while
         // it is there.
         const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         EXPECT_LT(path.size(), sizeof(address.sun_path));
         std::copy(path.begin(), path.end(), address.sun_path);
         EXPECT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
         return path;
     }},
    {"DanglingSymlink", false, TStreamFailure::sfNotFound,
     [](const TempDir& dir, const std::string& path) {
         EXPECT_EQ(::symlink(dir.FilePath("nowhere").c_str(), path.c_str()), 0);
         return path;
     }},
};

#endif

}  // namespace

class OpensOnlyRegularFiles : public ::testing::TestWithParam<Kind> {};

TEST_P(OpensOnlyRegularFiles, AsTheKindSays)
{
    const Kind& kind = GetParam();
    TempDir dir;
    const std::string path = kind.make(dir, dir.FilePath("target"));
    const OpenResult result = openForHashing(path);
    EXPECT_EQ(result.opened, kind.opens) << result.error;
    if (result.opened) {
        EXPECT_EQ(result.size, 3);
    } else {
        EXPECT_NE(result.error.find(path), std::string::npos) << "the error names the file: " << result.error;
        EXPECT_STREQ(nameOf(result.reason), nameOf(kind.reason)) << result.error;
    }
}

INSTANTIATE_TEST_SUITE_P(FileStream, OpensOnlyRegularFiles, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStream, ReadsAtThePositionAndReportsTheEnd)
{
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("f"), "0123456789");
    TFileStream stream(path, fmOpenRead);
    char buffer[8] = {};
    stream.SetPosition(6);
    EXPECT_EQ(stream.Read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream.Position(), 10);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    stream.SetPosition(20);  // beyond the end: nothing, no error
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    stream.SetPosition(0);
    stream.ReadBuffer(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
}

TEST(FileStream, ReadBufferFailsAtTheEnd)
{
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("f"), std::string(100, 'x'));
    TFileStream stream(path, fmOpenRead);
    EXPECT_EQ(stream.Size(), 100);
    char buffer[100];
    stream.SetPosition(60);
    EXPECT_THROW(stream.ReadBuffer(buffer, 41), EReadError);
    // Its size said there was more: the file shrank behind the reader.
    EXPECT_EQ(reasonOf([&] { stream.ReadBuffer(buffer, 41); }), "Changed");
}

// A file that is there but may not be read, refused as such (as root too).
TEST(FileStream, UnreadableFileIsRefusedAsAccessDenied)
{
    TempDir dir;
    const UnreadableFile file(dir.FilePath("secret.bin"));
    if (!file.Denied())
        GTEST_SKIP() << file.Why();
    const OpenResult result = openForHashing(file.Path());
    EXPECT_FALSE(result.opened);
    EXPECT_STREQ(nameOf(result.reason), "AccessDenied") << result.error;
    EXPECT_NE(result.error.find(file.Path()), std::string::npos) << result.error;
}

TEST(FileStream, OnlyReadModesAreAccepted)
{
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("f"), "x");
    EXPECT_THROW(TFileStream(path, 0x0002), EFOpenError);
    std::ifstream in(FsPath(path), std::ios::binary);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "x");  // untouched
}

#ifdef _WIN32

// Writing denied to others, for real: a file that someone holds open for
// writing cannot be opened, and while the stream holds a file nobody can open
// it for writing; reading stays open to all.
struct Holder {
    const char* name;
    DWORD access;
    DWORD share;
    bool streamOpens;
};

void PrintTo(const Holder& holder, std::ostream* out)
{
    *out << holder.name;
}

const Holder holders[] = {
    {"ReaderSharingAll", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    {"ReaderSharingReading", GENERIC_READ, FILE_SHARE_READ, true},
    {"WriterSharingAll", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
    {"AppenderSharingAll", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
    {"ReaderDenyingReading", GENERIC_READ, FILE_SHARE_WRITE, false},
};

class ShareDenyWrite : public ::testing::TestWithParam<Holder> {};

TEST_P(ShareDenyWrite, FileHeldByAnotherHandle)
{
    const Holder& holder = GetParam();
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("held.bin"), "abc");
    const HANDLE held = CreateFileW(TestUtf16(path).c_str(), holder.access, holder.share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const OpenResult result = openForHashing(path);
    CloseHandle(held);
    EXPECT_EQ(result.opened, holder.streamOpens) << result.error;
    if (!result.opened) {
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
        EXPECT_STREQ(nameOf(result.reason), "InUse") << result.error;
    }
}

INSTANTIATE_TEST_SUITE_P(FileStream, ShareDenyWrite, ::testing::ValuesIn(holders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStream, WhileOpenNobodyCanWriteButAnyoneCanRead)
{
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("open.bin"), "original content");
    const std::wstring name = TestUtf16(path);
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);

    for (const DWORD access : {DWORD(GENERIC_WRITE), DWORD(FILE_APPEND_DATA), DWORD(GENERIC_READ | GENERIC_WRITE)}) {
        SCOPED_TRACE(access);
        const HANDLE writer = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        EXPECT_EQ(error, DWORD(ERROR_SHARING_VIOLATION));
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
    }
    // Nor replaced, deleted or truncated by name.
    const std::string other = WriteFile(dir.FilePath("other.bin"), "other content!!!");
    EXPECT_FALSE(MoveFileExW(TestUtf16(other).c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(DeleteFileW(name.c_str()));
    EXPECT_FALSE(std::ofstream(FsPath(path), std::ios::binary | std::ios::trunc).is_open());

    const HANDLE reader = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE)
        CloseHandle(reader);

    EXPECT_NO_THROW(stream.CheckUnchanged());
    char buffer[16];
    stream.ReadBuffer(buffer, 16);
    EXPECT_EQ(std::string(buffer, 16), "original content");
}

// The question asked of a name dragged over the window gives the stream's
// answer, for every kind of name, without opening anything either.
class DropQuestion : public ::testing::TestWithParam<Kind> {};

TEST_P(DropQuestion, IsRegularFileAgreesWithTheStream)
{
    const Kind& kind = GetParam();
    TempDir dir;
    const std::string path = kind.make(dir, dir.FilePath("target"));
    EXPECT_EQ(IsRegularFile(path), kind.opens) << path;
}

INSTANTIATE_TEST_SUITE_P(FileSystem, DropQuestion, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// A verbatim name is taken as it stands: "tr." is another file than "tr",
// which the system's full-path step would make of it.
TEST(FileStream, VerbatimNameKeepsItsTrailingDot)
{
    TempDir dir;
    const std::string plain = WriteFile(dir.FilePath("tr"), "abc");
    const std::string dotted = "\\\\?\\" + dir.FilePath("tr.");
    // Only its verbatim name removes it, which the folder's removal lacks.
    struct Remove {
        std::wstring name;
        ~Remove() { DeleteFileW(name.c_str()); }
    } remove{TestUtf16(dotted)};
    const HANDLE made = CreateFileW(TestUtf16(dotted).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE) << "a name with a trailing dot cannot be made here";
    DWORD written = 0;
    WriteFile(made, "dotted", 6, &written, nullptr);
    CloseHandle(made);

    const OpenResult result = openForHashing(dotted);
    EXPECT_TRUE(result.opened) << result.error;
    EXPECT_EQ(result.size, 6);
    EXPECT_TRUE(IsRegularFile(dotted));
    EXPECT_EQ(ExpandFileName(dotted), dotted);
    // Only the verbatim form keeps it: the plain name means "tr", as the
    // system has it.
    EXPECT_EQ(openForHashing(dir.FilePath("tr.")).size, 3);
    EXPECT_EQ(ExpandFileName(dir.FilePath("tr.")), plain);
    // A verbatim name of a file not there is not some other file either.
    EXPECT_STREQ(nameOf(openForHashing("\\\\?\\" + dir.FilePath("abc.")).reason), "NotFound");
    WriteFile(dir.FilePath("abc"), "x");
    EXPECT_STREQ(nameOf(openForHashing("\\\\?\\" + dir.FilePath("abc.")).reason), "NotFound");
    EXPECT_FALSE(IsRegularFile("\\\\?\\" + dir.FilePath("abc.")));
}

// A pipe server waiting for its client is not connected to by a look at its
// name, in any of the name's forms: its next client would be the stream.
TEST(FileStream, WaitingPipeServerGetsNoClient)
{
    const std::string name = "quorvel-waiting-" + std::to_string(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW(TestUtf16("\\\\.\\pipe\\" + name).c_str(),
                                           PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                           nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    OVERLAPPED waiting{};
    waiting.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_FALSE(ConnectNamedPipe(server, &waiting));
    ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));

    for (const std::string& form : {"\\\\.\\pipe\\" + name, "\\\\.\\PIPE\\" + name, "//./pipe/" + name,
                                    "\\\\?\\pipe\\" + name, "\\??\\pipe\\" + name}) {
        SCOPED_TRACE(form);
        const OpenResult result = openForHashing(form);
        EXPECT_FALSE(result.opened);
        EXPECT_STREQ(nameOf(result.reason), "NotRegularFile") << result.error;
        EXPECT_FALSE(IsRegularFile(form));
        EXPECT_EQ(WaitForSingleObject(waiting.hEvent, 50), DWORD(WAIT_TIMEOUT)) << "the server got a client";
    }
    // What a client does to it, for comparison: an open with no access at all.
    const HANDLE client = CreateFileW(TestUtf16("\\\\.\\pipe\\" + name).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    EXPECT_NE(client, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WaitForSingleObject(waiting.hEvent, 2000), DWORD(WAIT_OBJECT_0));
    if (client != INVALID_HANDLE_VALUE)
        CloseHandle(client);
    CloseHandle(waiting.hEvent);
    CloseHandle(server);
}

// Files of the host under Wine: what its file systems hold besides files.
struct HostKind {
    const char* name;
    // A line for the host's shell that makes the thing at $T (the host's
    // name of the path to open); $D is the test folder's host name. Empty:
    // the path to open is hostPath.
    const char* make;
    const char* hostPath;
    bool verbatim;  // opened by its "\\?\" name
    bool opens;
    TStreamFailure reason;
};

void PrintTo(const HostKind& kind, std::ostream* out)
{
    *out << kind.name;
}

const HostKind hostKinds[] = {
    {"Fifo", "mkfifo $T", nullptr, false, false, TStreamFailure::sfNotRegularFile},
    {"FifoByVerbatimName", "mkfifo $T", nullptr, true, false, TStreamFailure::sfNotRegularFile},
    {"LinkToAFifo", "mkfifo $D/fifo && ln -s $D/fifo $T", nullptr, false, false, TStreamFailure::sfNotRegularFile},
    {"Socket", "python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' $T", nullptr, false,
     false, TStreamFailure::sfNotRegularFile},
    {"NullDevice", "", "/dev/null", false, false, TStreamFailure::sfNotRegularFile},
    {"PseudoTerminalMaster", "", "/dev/ptmx", false, false, TStreamFailure::sfNotRegularFile},
    {"LinkToADevice", "ln -s /dev/zero $T", nullptr, false, false, TStreamFailure::sfNotRegularFile},
    {"LinkToARegularFile", "printf abc > $D/real && ln -s $D/real $T", nullptr, false, true,
     TStreamFailure::sfReadError},
    {"LinkToARegularFileByVerbatimName", "printf abc > $D/real && ln -s $D/real $T", nullptr, true, true,
     TStreamFailure::sfReadError},
    {"DanglingLink", "ln -s $D/nowhere $T", nullptr, false, false, TStreamFailure::sfNotFound},
};

// The line with $T and $D replaced by the quoted host names.
std::string hostLine(std::string line, const std::string& target, const std::string& folder)
{
    for (std::size_t at = line.find('$'); at != std::string::npos; at = line.find('$', at)) {
        const std::string value = HostQuoted(line[at + 1] == 'T' ? target : folder);
        line.replace(at, 2, value);
        at += value.size();
    }
    return line;
}

class HostFiles : public ::testing::TestWithParam<HostKind> {};

TEST_P(HostFiles, OnlyRegularFilesOpen)
{
    const HostKind& kind = GetParam();
    if (!UnderWine())
        GTEST_SKIP() << "no host system here: not under Wine";
    TempDir dir;
    HostMade made(dir.Path());
    std::string path = dir.FilePath("target");
    made.Add(path);
    made.Add(dir.FilePath("fifo"));
    if (kind.hostPath) {
        path = WindowsNameOfHostPath(kind.hostPath);
        ASSERT_FALSE(path.empty());
    } else {
        const std::string madeAll = dir.FilePath("made");
        ASSERT_TRUE(RunHostShell(hostLine(kind.make, HostPath(path), HostPath(dir.Path())) + " && touch "
                                     + HostQuoted(HostPath(madeAll)),
                                 dir.Path()));
        if (!TestNameExists(madeAll))
            GTEST_SKIP() << "the host could not make it: " << kind.make;
    }
    if (kind.verbatim)
        path = "\\\\?\\" + path;
    const OpenResult result = openForHashing(path);
    EXPECT_EQ(result.opened, kind.opens) << result.error;
    if (result.opened) {
        EXPECT_EQ(result.size, 3);
    } else {
        EXPECT_STREQ(nameOf(result.reason), nameOf(kind.reason)) << result.error;
    }
    EXPECT_EQ(IsRegularFile(path), kind.opens);
}

INSTANTIATE_TEST_SUITE_P(FileStream, HostFiles, ::testing::ValuesIn(hostKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer waiting on a FIFO of the host goes on waiting while the stream and
// the drop question look at the FIFO: opening it would let the writer go, and
// its data would be lost.
TEST(FileStream, WriterWaitingOnAHostFifoKeepsWaiting)
{
    if (!UnderWine())
        GTEST_SKIP() << "no host system here: not under Wine";
    TempDir dir;
    const std::string fifo = dir.FilePath("fifo");
    const std::string link = dir.FilePath("link");
    const std::string released = dir.FilePath("released");
    HostMade made(dir.Path());
    made.Add(fifo);
    made.Add(link);
    ASSERT_TRUE(RunHostShell("mkfifo " + HostQuoted(HostPath(fifo)) + " && ln -s " + HostQuoted(HostPath(fifo)) + " "
                                 + HostQuoted(HostPath(link)),
                             dir.Path()));
    ASSERT_TRUE(StartHostShell("printf data > " + HostQuoted(HostPath(fifo)) + " && touch "
                               + HostQuoted(HostPath(released))));
    for (const std::string& name : {fifo, "\\\\?\\" + fifo, link}) {
        SCOPED_TRACE(name);
        const OpenResult result = openForHashing(name);
        EXPECT_FALSE(result.opened);
        EXPECT_STREQ(nameOf(result.reason), "NotRegularFile") << result.error;
        EXPECT_FALSE(IsRegularFile(name));
    }
    Sleep(300);
    EXPECT_FALSE(TestNameExists(released)) << "the writer was let go";
    // A reader lets it go, for comparison (and so that it ends).
    const HANDLE reader = CreateFileW(TestUtf16(fifo).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const std::string got = TestReadAll(reader);
    CloseHandle(reader);
    EXPECT_EQ(got, "data");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!TestNameExists(released) && std::chrono::steady_clock::now() < end)
        Sleep(10);
    EXPECT_TRUE(TestNameExists(released));
}

// Another program's lock: the stream refuses a file of which any part is
// locked exclusively by another, whether or not the system would refuse its
// reads, and holds no lock of its own once open.
struct LockCase {
    const char* name;
    DWORD flags;  // of the other's LockFileEx; 0: a shared lock
    DWORD offset;
    DWORD length;
    bool streamOpens;
};

void PrintTo(const LockCase& c, std::ostream* out)
{
    *out << c.name;
}

const LockCase lockCases[] = {
    {"ExclusiveInTheMiddle", LOCKFILE_EXCLUSIVE_LOCK, 40000, 1000, false},
    {"ExclusiveFirstByte", LOCKFILE_EXCLUSIVE_LOCK, 0, 1, false},
    {"ExclusiveLastByte", LOCKFILE_EXCLUSIVE_LOCK, 99999, 1, false},
    {"ExclusiveWhole", LOCKFILE_EXCLUSIVE_LOCK, 0, 100000, false},
    {"SharedWhole", 0, 0, 100000, true},
};

class OthersLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(OthersLock, ExclusiveLockMeansInUse)
{
    const LockCase& c = GetParam();
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("locked.bin"), std::string(100000, 'x'));
    const std::wstring name = TestUtf16(path);
    const HANDLE locker = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    at.Offset = c.offset;
    ASSERT_TRUE(LockFileEx(locker, c.flags | LOCKFILE_FAIL_IMMEDIATELY, 0, c.length, 0, &at));
    const OpenResult result = openForHashing(path);
    EXPECT_EQ(result.opened, c.streamOpens) << result.error;
    if (!result.opened) {
        EXPECT_STREQ(nameOf(result.reason), "InUse") << result.error;
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    }
    UnlockFileEx(locker, 0, c.length, 0, &at);

    // Once the lock is gone the file opens, and the open stream keeps
    // nobody from locking it.
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    OVERLAPPED whole{};
    EXPECT_TRUE(LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        << GetLastError();
    UnlockFileEx(locker, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(locker);
}

INSTANTIATE_TEST_SUITE_P(FileStream, OthersLock, ::testing::ValuesIn(lockCases),
                         [](const auto& info) { return std::string(info.param.name); });

#else

// Others cannot be kept from writing here; the stream notices instead.
class NoticesAChangedFile : public ::testing::TestWithParam<const char*> {};

TEST_P(NoticesAChangedFile, AfterOpening)
{
    const std::string change = GetParam();
    const bool noticed = change != "none" && change != "read";
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("f"), "original content");
    TFileStream stream(path, fmOpenRead);
    if (change == "read") {
        std::ifstream other(path, std::ios::binary);
        std::string content;
        other >> content;
    } else if (change == "append") {
        std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    } else if (change == "truncate") {
        ASSERT_EQ(::truncate(path.c_str(), 3), 0);
    } else if (change == "rewrite") {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "O", 1, 0), ssize_t(1));
        ::close(fd);
    } else if (change == "replace") {
        // The opened file loses its name (its change time moves with its link
        // count): no digest is better than one of a file no longer there.
        const std::string other = WriteFile(dir.FilePath("g"), "other content!!!");
        ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    }
    bool threw = false;
    try {
        stream.CheckUnchanged();
    } catch (const EReadError& e) {
        threw = true;
        EXPECT_STREQ(nameOf(e.Reason()), "Changed") << e.what();
    }
    EXPECT_EQ(threw, noticed);
}

INSTANTIATE_TEST_SUITE_P(FileStream, NoticesAChangedFile,
                         ::testing::Values("none", "read", "append", "truncate", "rewrite", "replace"));

TEST(FileStream, ReadBufferFailsOnAShortRead)
{
    TempDir dir;
    const std::string path = WriteFile(dir.FilePath("f"), std::string(100, 'x'));
    TFileStream stream(path, fmOpenRead);
    EXPECT_EQ(stream.Size(), 100);
    ASSERT_EQ(::truncate(path.c_str(), 40), 0);
    char buffer[100];
    EXPECT_THROW(stream.ReadBuffer(buffer, 100), EReadError);
    stream.SetPosition(0);
    EXPECT_EQ(reasonOf([&] { stream.ReadBuffer(buffer, 100); }), "Changed");
}

#endif

// Path helpers: folder and name split at the last delimiter (on Windows also
// after a drive), and a delimiter added where the folder lacks one.
struct PathCase {
    const char* name;
    const char* path;
    const char* folder;
    const char* fileName;
    const char* withDelimiter;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}

const PathCase pathCases[] = {
#ifdef _WIN32
    {"Absolute", "C:\\Users\\u\\a.iso", "C:\\Users\\u\\", "a.iso", "C:\\Users\\u\\a.iso\\"},
    {"RootFile", "C:\\a", "C:\\", "a", "C:\\a\\"},
    {"DriveRelative", "C:a.txt", "C:", "a.txt", "C:a.txt\\"},
    {"DriveOnly", "C:", "C:", "", "C:\\"},
    {"Network", "\\\\server\\share\\f.bin", "\\\\server\\share\\", "f.bin", "\\\\server\\share\\f.bin\\"},
    {"ForwardSlashIsNoDelimiter", "C:/x/y.txt", "C:", "/x/y.txt", "C:/x/y.txt\\"},
    {"NoFolder", "a.txt", "", "a.txt", "a.txt\\"},
    {"FolderOnly", "C:\\tmp\\", "C:\\tmp\\", "", "C:\\tmp\\"},
    {"Cyrillic", "C:\\Файлы\\сумма.txt", "C:\\Файлы\\", "сумма.txt", "C:\\Файлы\\сумма.txt\\"},
    {"Empty", "", "", "", "\\"},
#else
    {"Absolute", "/home/u/a.iso", "/home/u/", "a.iso", "/home/u/a.iso/"},
    {"RootFile", "/a", "/", "a", "/a/"},
    {"NoFolder", "a.txt", "", "a.txt", "a.txt/"},
    {"FolderOnly", "/tmp/", "/tmp/", "", "/tmp/"},
    {"BackslashIsNoDelimiter", "/x/a\\b", "/x/", "a\\b", "/x/a\\b/"},
    {"ColonIsNoDelimiter", "/x/C:a", "/x/", "C:a", "/x/C:a/"},
    {"Empty", "", "", "", "/"},
#endif
};

class PathHelpers : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpers, SplitAndJoin)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.path), c.withDelimiter);
    EXPECT_EQ(ExtractFilePath(c.path) + ExtractFileName(c.path), c.path);
    // The worker's join of folder and name gives the path back, or the name
    // under the root when there is no folder.
    const std::string folder = c.folder;
    const std::string joined = IncludeTrailingPathDelimiter(folder) + c.fileName;
    if (folder.empty()) {
        EXPECT_EQ(joined, std::string(1, PathDelim) + c.fileName);
    } else if (folder.back() == PathDelim) {
        EXPECT_EQ(joined, c.path);
    }
}

INSTANTIATE_TEST_SUITE_P(SysUtils, PathHelpers, ::testing::ValuesIn(pathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SysUtils, LowerCaseTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(LowerCase("0AF9D41B8CEE\xC0\xDF-Zz"), "0af9d41b8cee\xC0\xDF-zz");
}
