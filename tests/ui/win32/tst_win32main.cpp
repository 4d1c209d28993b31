// The program's windows over the Win32 layer, driven through their real
// handles under Wine, where Windows has its own cases: the main window's
// layout, files that cannot be read, drops and command lines naming what is
// no file, a clipboard owner that does not answer. Whole jobs, stops, closing, ordinary drops and command lines, and the
// About window, are the shared scenarios' (tests/ui/contract).

#include "Application.h"
#include "Clipboard.h"
#include "ClipboardOwnerWin32.h"
#include "ExtCtrls.h"
#include "HostWin32.h"
#include "Label.h"
#include "ListView.h"
#include "MessagePump.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "ReferenceMd5.h"
#include "SpeedButton.h"
#include "StdErrCapture.h"
#include "TestDropData.h"
#include "TestFiles.h"
#include "TestWin32.h"
#include "Win32Native.h"
#include "main.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

class MainEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tst_win32main";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<TApplication>(argc, argv);
        Application->Title = "Talvane Team";
        TApplication::SetErrorBoxHook([](const std::string& caption, const std::string& text) {
            boxes().push_back(caption + ": " + text);
        });
    }
    void TearDown() override { m_application.reset(); }
    static std::vector<std::string>& boxes()
    {
        static std::vector<std::string> list;
        return list;
    }

private:
    std::unique_ptr<TApplication> m_application;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new MainEnvironment);

class MainWindow : public ::testing::Test {
protected:
    TempDir dir;
    TMainForm* form = nullptr;
    std::string answer;

    void SetUp() override
    {
        MainEnvironment::boxes().clear();
        Application->Initialize();
        Application->CreateForm(form);
        form->Show();
        TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> { return answer; });
        // The window's first look at the clipboard is over, its thread gone.
        WaitUntil([this] { return !form->ReadingClipboardChange(); });
    }
    void TearDown() override
    {
        TOpenDialog::SetAnswerBytesHook(nullptr);
        delete form;
        ProcessPostedMessages();
        // The loop's end that closing the main window asks for.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    bool finished()
    {
        return WaitUntil([this] { return !form->Busy() && form->MdLabel->Tag == 1; }, std::chrono::seconds(60));
    }
    // The clipboard is read for the digest's check after the job, without
    // the window waiting: the mark shows once the answer is in.
    bool clipboardChecked()
    {
        return WaitUntil([this] { return !form->CheckingClipboard(); }, std::chrono::seconds(10));
    }
    std::string runJob(const std::string& path)
    {
        answer = path;
        form->StartBt->Click();
        EXPECT_EQ(form->StartBt->Caption(), "Стоп");
        EXPECT_TRUE(finished());
        return form->MdLabel->Caption();
    }
};

RECT placeOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The layout's places, names, states and focus are the shared scenarios';
// here is how the Windows API carries them.
TEST_F(MainWindow, LaidOutAsDesigned)
{
    const HWND window = form->Handle();
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    for (TControl* control : {static_cast<TControl*>(form->MdLabel), static_cast<TControl*>(form->StartBt),
                              static_cast<TControl*>(form->ProdList)})
        EXPECT_EQ(GetParent(Win32Native(control)), window) << control->Name();
    EXPECT_EQ(SendMessageW(Win32Native(form->ProdList), LVM_GETITEMCOUNT, 0, 0), 15);
    // The About command lies over the list, so it must be the topmost there
    // and the list must leave its place unpainted (the list was seen drawing
    // over it).
    const RECT about = placeOf(Win32Native(form->AboutBt));
    const POINT centre{(about.left + about.right) / 2, (about.top + about.bottom) / 2};
    EXPECT_EQ(ChildWindowFromPointEx(window, centre, CWP_SKIPINVISIBLE), Win32Native(form->AboutBt));
    EXPECT_TRUE(GetWindowLongPtrW(Win32Native(form->ProdList), GWL_STYLE) & WS_CLIPSIBLINGS);
}

// A job that fails says why, muted, with nothing to copy: here the failures
// that only Windows has (sharing, locks, devices and pipes by name, verbatim
// names); a missing file, a folder and a denied one are the shared
// scenarios'. Each row makes its case and returns the path to choose; what it
// holds open is closed by the row's clean-up after the job.
struct FailureCase {
    const char* name;
    const char* reason;  // as the label shows it
    std::function<std::string(const TempDir& dir, std::vector<HANDLE>& held, std::string& skip)> make;
    // Once the job has ended: that nothing was done to what the name leads
    // to (a pipe server got no client, a writer on a FIFO still waits).
    std::function<void(const TempDir& dir)> afterward = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

HANDLE openWith(const std::string& path, DWORD access, DWORD share)
{
    return CreateFileW(TestUtf16(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

std::function<std::string(const TempDir&, std::vector<HANDLE>&, std::string&)> fixedName(const char* name)
{
    return [name](const TempDir&, std::vector<HANDLE>&, std::string&) { return std::string(name); };
}

// The wait of the pipe row's server for a client.
OVERLAPPED& pipeWaiting()
{
    static OVERLAPPED waiting{};
    return waiting;
}

// The name of a pipe whose server waits for a client, for one use.
std::string waitingPipeName(const char* use)
{
    return std::string("\\\\.\\pipe\\quorvel-") + use + "-" + std::to_string(GetCurrentProcessId());
}

// The pipe's server, whose one instance waits, got no client: its wait is
// not over, and the test's own client is the first one it gets.
void expectServerStillWaiting(const std::string& name)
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

// Waits, up to a generous bound, until the name exists.
bool waitForName(const std::string& name)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!TestNameExists(name) && std::chrono::steady_clock::now() < end)
        Sleep(10);
    return TestNameExists(name);
}

// A writer on the FIFO "fifo" in the folder, left waiting for a reader; once
// let go it tells whether the test's reader had come by then: "released-
// after" when the marker "reader-comes" was there, "released-before" when
// someone else let it go first. Returns once the writer's shell is about to
// open the FIFO ("writing" made just before).
bool startWaitingWriter(const TempDir& dir)
{
    const std::string fifo = HostQuoted(HostPath(dir.FilePath("fifo")));
    return RunHostShell("mkfifo " + fifo, dir.Path())
           && StartHostShell("touch " + HostQuoted(HostPath(dir.FilePath("writing"))) + "; printf data > " + fifo
                             + " && if [ -e " + HostQuoted(HostPath(dir.FilePath("reader-comes")))
                             + " ]; then touch " + HostQuoted(HostPath(dir.FilePath("released-after")))
                             + "; else touch " + HostQuoted(HostPath(dir.FilePath("released-before"))) + "; fi")
           && waitForName(dir.FilePath("writing"));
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

// The writer that a row left waiting on the FIFO has not been let go; it is
// let go now, by the test's reader, and the FIFO removed.
void expectWriterStillWaiting(const TempDir& dir)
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

const FailureCase failureCases[] = {
    {"HeldOpenForWriting", "файл занят другой программой",
     [](const TempDir& dir, std::vector<HANDLE>& held, std::string&) {
         // Writing denied to others cannot be had while another writes.
         const std::string path = WriteFile(dir.FilePath("held.bin"), std::string(5000, 'x'));
         held.push_back(openWith(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
         return path;
     }},
    {"OpenedByAnotherWithoutSharing", "файл занят другой программой",
     [](const TempDir& dir, std::vector<HANDLE>& held, std::string&) {
         const std::string path = WriteFile(dir.FilePath("exclusive.bin"), std::string(5000, 'x'));
         held.push_back(openWith(path, GENERIC_READ, 0));
         return path;
     }},
    {"RangeLockedByAnother", "файл занят другой программой",
     [](const TempDir& dir, std::vector<HANDLE>& held, std::string& skip) {
         // Refused whether or not the system refuses reads of the range
         // (Wine keeps such locks only among those who lock).
         const std::string path = WriteFile(dir.FilePath("locked.bin"), std::string(100000, 'x'));
         const HANDLE locker = openWith(path, GENERIC_READ, FILE_SHARE_READ);
         held.push_back(locker);
         OVERLAPPED at{};
         at.Offset = 40000;
         if (!LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1000, 0, &at))
             skip = "LockFileEx failed: " + std::to_string(GetLastError());
         return path;
     }},
    // Devices and pipes are refused by their names, never opened: a serial
    // port resets its board when opened, a pipe server takes the open for
    // its client.
    {"SerialPort", "это не обычный файл", fixedName("COM1")},
    {"SerialPortInTheDeviceNamespace", "это не обычный файл", fixedName("\\\\.\\COM2")},
    {"DeviceNameWithExtensionInAFolder", "это не обычный файл",
     [](const TempDir& dir, std::vector<HANDLE>&, std::string&) { return dir.FilePath("COM1.txt"); }},
    {"NulDevice", "это не обычный файл", fixedName("NUL")},
    {"PhysicalDrive", "это не обычный файл", fixedName("\\\\.\\PhysicalDrive0")},
    {"GlobalRootDevice", "это не обычный файл", fixedName("\\\\?\\GLOBALROOT\\Device\\Null")},
    {"PipeWithAWaitingServer", "это не обычный файл",
     [](const TempDir&, std::vector<HANDLE>& held, std::string&) {
         const std::string name = waitingPipeName("main");
         const HANDLE server = CreateNamedPipeW(TestUtf16(name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                                PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
         held.push_back(server);
         pipeWaiting() = OVERLAPPED{};
         pipeWaiting().hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
         held.push_back(pipeWaiting().hEvent);
         EXPECT_FALSE(ConnectNamedPipe(server, &pipeWaiting()));
         EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
         return name;
     },
     [](const TempDir&) { expectServerStillWaiting(waitingPipeName("main")); }},
    {"FifoOfTheHostWithAWaitingWriter", "это не обычный файл",
     [](const TempDir& dir, std::vector<HANDLE>&, std::string& skip) {
         if (!UnderWine()) {
             skip = "no host system here: not under Wine";
             return std::string();
         }
         if (!startWaitingWriter(dir))
             skip = "the host made no FIFO";
         return dir.FilePath("fifo");
     },
     [](const TempDir& dir) { expectWriterStillWaiting(dir); }},
    // A verbatim name is taken as it stands: "gone." is not "gone".
    {"VerbatimNameWithATrailingDot", "файл не найден",
     [](const TempDir& dir, std::vector<HANDLE>&, std::string&) {
         WriteFile(dir.FilePath("gone"), "another file");
         return "\\\\?\\" + dir.FilePath("gone.");
     }},
};

class FailedJob : public MainWindow, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedJob, SaysWhyAndOffersNothingToCopy)
{
    const FailureCase& c = GetParam();
    std::vector<HANDLE> held;
    std::string skip;
    const std::string path = c.make(dir, held, skip);
    for (const HANDLE h : held)
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
    if (!skip.empty()) {
        for (const HANDLE h : held)
            CloseHandle(h);
        GTEST_SKIP() << skip;
    }
    Clipboard().SetAsText("kept by the user");
    answer = path;
    form->StartBt->Click();
    EXPECT_EQ(form->StartBt->Caption(), "Стоп");
    EXPECT_TRUE(WaitUntil([this] { return !form->Busy() && form->StartBt->Caption() == "Открыть"; },
                          std::chrono::seconds(60)));
    if (c.afterward)
        c.afterward(dir);
    for (const HANDLE h : held)
        CloseHandle(h);

    EXPECT_EQ(form->MdLabel->Caption(), c.reason);
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), TColor(96, 96, 112));
    EXPECT_EQ(form->MdLabel->Cursor(), crDefault);
    EXPECT_EQ(Win32TooltipText(form->MdLabel), "");
    EXPECT_TRUE(form->FileDat()->MD5Str.empty());
    EXPECT_TRUE(MainEnvironment::boxes().empty());

    // The whole reason fits in the label with its real font.
    const HWND label = Win32Native(form->MdLabel);
    const HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, Win32Font(form->MdLabel));
    const std::wstring text = TestUtf16(c.reason);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    RECT box{};
    GetClientRect(label, &box);
    EXPECT_LE(extent.cx, box.right);

    // The mouse and a double-click change nothing, the clipboard included.
    SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(form->MdLabel->FontColor(), TColor(96, 96, 112));
    SendMessageW(label, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(Clipboard().AsText(), "kept by the user");
    SendMessageW(label, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), TColor(96, 96, 112));

    // The next job that succeeds brings back the navy, copyable digest.
    const std::string good = WriteFile(dir.FilePath("good.bin"), "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(runJob(good), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(Win32TooltipText(form->MdLabel), "двойной щелчёк - копировать в буфер");
}

INSTANTIATE_TEST_SUITE_P(Win32Main, FailedJob, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program's copy made after the job ended reaches the window
// through the system's clipboard notice, and is checked at once.
TEST_F(MainWindow, ADigestAnotherProgramCopiesLaterIsCheckedAtOnce)
{
    const std::string fox = WriteFile(dir.FilePath("fox.txt"), "The quick brown fox jumps over the lazy dog");
    Clipboard().SetAsText("left from before");
    answer = fox;
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(WaitUntil([this] { return !form->CheckingClipboard() && !form->ReadingClipboardChange(); }));
    const HWND mark = Win32Native(form->DigestMark);
    EXPECT_FALSE(IsWindowVisible(mark));

    // An owner that renders slowly: no mark until it has.
    TestClipboardOwner owner(TestClipboardOwner::Kind::Slow, "9e107d9d372bb6826bd81d3542a419d6");
    ASSERT_TRUE(owner.Offered());
    ASSERT_TRUE(WaitUntil([&] { return owner.RenderRequests() > 0; }));
    EXPECT_FALSE(IsWindowVisible(mark));
    owner.Release();
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(mark) != FALSE; }));
    EXPECT_EQ(form->MdLabel->Hint(), "двойной щелчёк - копировать в буфер\nсовпадает с суммой из буфера обмена");
    EXPECT_TRUE(WaitUntil([this] { return !form->ReadingClipboardChange(); }));
}

// The digest checked against one on the clipboard when the job ends.
// Clipboard owners that freeze a reader, at the job's end: the digest shows
// and the window goes on handling its input while the check waits; a check
// that gets its answer late still marks. Each owner holds its readers until
// the test releases it (the window's first read of the clipboard's change
// is the one it asks to render; the check's question whether it is alive
// waits behind that).
struct OwnerAtTheEndCase {
    const char* name;
    enum Kind { Stuck, Slow, NeverRenders, Unterminated } kind;
    const char* mark;  // once the check is over: "none" or "match"
};

void PrintTo(const OwnerAtTheEndCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClipboardOwnerAtTheEnd : public MainWindow, public ::testing::WithParamInterface<OwnerAtTheEndCase> {};

TEST_P(ClipboardOwnerAtTheEnd, WindowGoesOnAndMarksOnceAnswered)
{
    const OwnerAtTheEndCase& c = GetParam();
    const std::string fox = WriteFile(dir.FilePath("fox.txt"), "The quick brown fox jumps over the lazy dog");
    const std::string digest = "9e107d9d372bb6826bd81d3542a419d6";
    const HWND mark = Win32Native(form->DigestMark);
    std::unique_ptr<TestClipboardOwner> owner;
    switch (c.kind) {
    case OwnerAtTheEndCase::Stuck:
        owner = std::make_unique<TestClipboardOwner>(TestClipboardOwner::Kind::Stuck, digest);
        break;
    case OwnerAtTheEndCase::Slow:
        owner = std::make_unique<TestClipboardOwner>(TestClipboardOwner::Kind::Slow, digest);
        break;
    case OwnerAtTheEndCase::NeverRenders:
        owner = std::make_unique<TestClipboardOwner>(TestClipboardOwner::Kind::NeverRenders, digest);
        break;
    case OwnerAtTheEndCase::Unterminated:
        // Room after the digest: Wine puts a zero into a block's last unit.
        ASSERT_FALSE(TestSetUnterminatedText(TestUtf16(digest + "  ")).empty());
        // A block of the clipboard's own, with no owner to ask: nothing a
        // reader could wait for.
        EXPECT_EQ(GetClipboardOwner(), nullptr);
        break;
    }
    if (owner) {
        ASSERT_TRUE(owner->Offered());
        // A probe counts while the job's check waits.
        owner->NoteOnProbe([this] { return form->CheckingClipboard(); });
    }

    answer = fox;
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), digest);
    EXPECT_EQ(form->StartBt->Caption(), "Открыть");
    if (owner) {
        // The window handles its input while the check waits on the owner.
        EXPECT_TRUE(WaitUntil([&] { return owner->HandledWhileWaiting() > 0; }))
            << "the window stopped handling its input";
        EXPECT_FALSE(owner->ProbeLost()) << "the window stopped handling its input";
    }
    if (c.kind == OwnerAtTheEndCase::Slow) {
        // Not answered yet: no mark so far. Then the owner renders.
        EXPECT_TRUE(form->CheckingClipboard());
        EXPECT_FALSE(IsWindowVisible(mark));
        owner->Release();
    }
    if (c.kind == OwnerAtTheEndCase::NeverRenders) {
        // A read is held for good; the window's next job goes ahead, and its
        // own check gives up on the owner, which answers nothing now.
        EXPECT_EQ(owner->RenderRequests(), 1);
        EXPECT_TRUE(form->CheckingClipboard());
        form->StartBt->Click();
        EXPECT_EQ(form->StartBt->Caption(), "Стоп");
        ASSERT_TRUE(finished());
        EXPECT_EQ(form->MdLabel->Caption(), digest);
    }
    EXPECT_TRUE(clipboardChecked());
    const bool marked = std::string(c.mark) == "match";
    EXPECT_EQ(IsWindowVisible(mark) != FALSE, marked);
    if (marked) {
        EXPECT_EQ(form->MdLabel->Hint(), "двойной щелчёк - копировать в буфер\nсовпадает с суммой из буфера обмена");
    }
    if (owner) {
        EXPECT_EQ(owner->RenderRequests(), c.kind == OwnerAtTheEndCase::Stuck ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Win32Main, ClipboardOwnerAtTheEnd,
    ::testing::Values(OwnerAtTheEndCase{"stuck_owner", OwnerAtTheEndCase::Stuck, "none"},
                      OwnerAtTheEndCase{"slow_owner", OwnerAtTheEndCase::Slow, "match"},
                      OwnerAtTheEndCase{"owner_that_never_renders", OwnerAtTheEndCase::NeverRenders, "none"},
                      OwnerAtTheEndCase{"unterminated_block", OwnerAtTheEndCase::Unterminated, "match"}),
    [](const ::testing::TestParamInfo<OwnerAtTheEndCase>& info) { return std::string(info.param.name); });

// ---- The keyboard ----------------------------------------------------------

// A key as the desktop delivers it: posted to the window that has the focus
// and taken from the queue by the program's loop, with Ctrl held or not.
void pressKey(WORD key, bool ctrl)
{
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(state);
    const HWND target = GetFocus();
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Application->ProcessMessages();
    state[VK_CONTROL] = state[VK_LCONTROL] = 0;
    SetKeyboardState(state);
}

// Where each key moves the selection, and Enter, are the shared scenarios';
// here, what the window is told about its focus cues, and the list view's
// own item states.
struct ListKeyCase {
    const char* name;
    std::vector<WORD> moves;
    int entry;          // selected and focused after the moves; -1: none
    int selected = -1;  // the entry selected before, as a click leaves it
};

class ListKeys : public MainWindow, public ::testing::WithParamInterface<ListKeyCase> {};

TEST_P(ListKeys, MovesShowTheFocusCues)
{
    const ListKeyCase& c = GetParam();
    const HWND list = Win32Native(form->ProdList);
    ASSERT_EQ(GetFocus(), list);
    // What the window is told about its focus cues. (Wine shows them always,
    // so hiding them first cannot be seen there; the request to show them is.)
    std::vector<WPARAM> cues;
    const auto recordCues = [](HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) -> LRESULT {
        if (msg == WM_CHANGEUISTATE)
            reinterpret_cast<std::vector<WPARAM>*>(data)->push_back(wParam);
        return DefSubclassProc(window, msg, wParam, lParam);
    };
    if (c.selected >= 0)
        form->ProdList->SetItemIndex(c.selected);
    SUBCLASSPROC recorder = recordCues;
    ASSERT_TRUE(SetWindowSubclass(form->Handle(), recorder, 1, reinterpret_cast<DWORD_PTR>(&cues)));
    for (WORD move : c.moves)
        pressKey(move, false);
    RemoveWindowSubclass(form->Handle(), recorder, 1);
    const bool shown = std::count(cues.begin(), cues.end(), MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)) > 0;
    EXPECT_EQ(shown, c.entry >= 0);
    EXPECT_EQ(form->ProdList->ItemIndex(), c.entry);
    if (c.entry >= 0) {
        // Selected and focused, with its focus frame shown.
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(c.entry), LVIS_SELECTED | LVIS_FOCUSED),
                  LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(form->ProdList->ItemFocused(), form->ProdList->Item(c.entry));
        EXPECT_FALSE(SendMessageW(list, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ListKeys,
    ::testing::Values(ListKeyCase{"Down", {VK_DOWN}, 0}, ListKeyCase{"EndUp", {VK_END, VK_UP}, 13},
                      ListKeyCase{"NothingSelected", {}, -1}, ListKeyCase{"SelectedThenDown", {VK_DOWN}, 4, 3}),
    [](const ::testing::TestParamInfo<ListKeyCase>& info) { return std::string(info.param.name); });

// ---- Files dropped on the window, and the command line -------------------

// What the open dialog's name box holds when it opens next.
std::wstring offeredByTheDialog(TMainForm* form)
{
    std::wstring offered;
    TOpenDialog::SetAnswerBytesHook(nullptr);
    SetOpenDialogAnswerHook([&](const OPENFILENAMEW& dialog) -> std::optional<std::wstring> {
        offered = dialog.lpstrFile;
        return std::nullopt;
    });
    form->StartBt->Click();
    SetOpenDialogAnswerHook(nullptr);
    return offered;
}

// The drops every toolkit refuses or takes are among the shared scenarios;
// here are the names of Windows that open something other than a file.
struct DropCase {
    const char* name;
    enum Kind { Device, SerialPort, WaitingPipe, HostFifo } kind;
};

class DropOnMainWindow : public MainWindow, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropOnMainWindow, WhatIsNoFileIsRefusedUnopenedAndChangesNothing)
{
    // A digest already on show, which a refused drop leaves as it is.
    const std::string before = WriteFile(dir.FilePath("before.bin"), "abc");
    ASSERT_EQ(runJob(before), "900150983cd24fb0d6963f7d28e17f72");

    ASSERT_TRUE(form->AcceptFiles());
    IDropTarget* target = Win32DropTarget(form);
    ASSERT_NE(target, nullptr);
    // The target is the one the system finds for the window.
    EXPECT_EQ(RegisterDragDrop(form->Handle(), target), DRAGDROP_E_ALREADYREGISTERED);

    TestDataObject* data = nullptr;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    const DWORD offered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    switch (GetParam().kind) {
    case DropCase::Device:
        data = TestDataObject::Files({"NUL"});
        break;
    case DropCase::SerialPort:
        data = TestDataObject::Files({"COM1"});
        break;
    case DropCase::WaitingPipe: {
        const std::string name = waitingPipeName("drop");
        pipe = CreateNamedPipeW(TestUtf16(name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1,
                                0, 0, 0, nullptr);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
        pipeWaiting() = OVERLAPPED{};
        pipeWaiting().hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        EXPECT_FALSE(ConnectNamedPipe(pipe, &pipeWaiting()));
        data = TestDataObject::Files({name});
        break;
    }
    case DropCase::HostFifo: {
        if (!UnderWine())
            GTEST_SKIP() << "no host system here: not under Wine";
        ASSERT_TRUE(startWaitingWriter(dir));
        data = TestDataObject::Files({dir.FilePath("fifo")});
        break;
    }
    }
    const TestDropEffects effects = TestDragAndDrop(target, data, offered);
    data->Release();
    // Looked at, dragged over and dropped, they were never opened.
    if (GetParam().kind == DropCase::WaitingPipe) {
        expectServerStillWaiting(waitingPipeName("drop"));
        CloseHandle(pipeWaiting().hEvent);
        CloseHandle(pipe);
    }
    if (GetParam().kind == DropCase::HostFifo)
        expectWriterStillWaiting(dir);

    EXPECT_EQ(effects.enter, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(effects.over, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(effects.drop, static_cast<DWORD>(DROPEFFECT_NONE));
    ProcessPostedMessages();
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->StartBt->Caption(), "Открыть");
    EXPECT_EQ(form->MdLabel->Caption(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->FileDat()->FileName, "before.bin");
    EXPECT_EQ(offeredByTheDialog(form), TestUtf16(before));
}

INSTANTIATE_TEST_SUITE_P(Win32Main, DropOnMainWindow,
                         ::testing::Values(DropCase{"a_device", DropCase::Device},
                                           DropCase{"a_serial_port", DropCase::SerialPort},
                                           DropCase{"a_pipe_with_a_waiting_server", DropCase::WaitingPipe},
                                           DropCase{"a_fifo_of_the_host_with_a_waiting_writer", DropCase::HostFifo}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// Every system's command lines are the shared scenarios'; here, a name that
// only Windows' verbatim form reaches: "tr." beside "tr", which the
// system's full-path step would turn into "tr".
TEST_F(MainWindow, AVerbatimNameWithATrailingDotOnTheCommandLineIsThatFile)
{
    const std::string bytes = "The quick brown fox jumps over the lazy dog";
    const std::string dotted = "\\\\?\\" + dir.FilePath("tr.");
    struct Remove {
        std::wstring name;
        ~Remove() { DeleteFileW(name.c_str()); }  // the folder's removal cannot
    } remove{TestUtf16(dotted)};
    WriteFile(dir.FilePath("tr"), "not the file named");
    const HANDLE made = CreateFileW(TestUtf16(dotted).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(made, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(made);

    StdErrCapture capture;
    form->OpenCommandLine({dotted});
    EXPECT_EQ(capture.Take(), "");
    EXPECT_EQ(form->StartBt->Caption(), "Стоп");
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(offeredByTheDialog(form), TestUtf16(dotted));
}

// ---- Re-entrant starts under stress ----------------------------------------

// The process's threads at lowered priority: the hashing jobs' threads (a
// worker and the thread that hashes what it reads), which are the only
// threads the program lowers; a stopped job's are raised at once.
int workerThreadCount()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        const HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        count += GetThreadPriority(thread) == THREAD_PRIORITY_BELOW_NORMAL;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return count;
}

// Clicks that reach the Open/Stop button while the open dialog is on show or
// while the button's own handler runs, and storms of Ctrl+O, clicks and
// Escape with no pause between them. The dialog here is a modal loop of its
// own: it handles what arrives for up to 150 ms before it answers, and
// clicks are posted to the button meanwhile, as the system delivers a click.
// However they interleave: the button's handler never runs inside the
// dialog's loop nor inside itself, no second dialog opens over the first, at
// most one worker runs, the record on show is the file chosen last and its
// digest is right, and the window ends idle with no thread left.
// QUORVEL_STRESS_SEED replays a run; QUORVEL_STRESS_ITERATIONS sets the
// number of rounds.
TEST_F(MainWindow, ReentrantStartsUnderStress)
{
    unsigned seed = std::random_device{}();
    if (const char* given = std::getenv("QUORVEL_STRESS_SEED"))
        seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    int rounds = 25;
    if (const char* given = std::getenv("QUORVEL_STRESS_ITERATIONS"))
        rounds = std::max(1, std::atoi(given));
    SCOPED_TRACE("QUORVEL_STRESS_SEED=" + std::to_string(seed));
    std::printf("%d rounds, QUORVEL_STRESS_SEED=%u\n", rounds, seed);
    std::mt19937 random(seed);
    const auto below = [&random](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };

    struct Fixture {
        std::string path;
        std::string digest;
    };
    std::vector<Fixture> fixtures;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(5000), std::size_t(200000)}) {
        std::string bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        const std::string path = WriteFile(dir.FilePath("f" + std::to_string(size) + ".bin"), bytes);
        fixtures.push_back({path, ReferenceMd5(bytes)});
    }
    {
        // Long enough to be stopped while it runs.
        const std::string path = dir.FilePath("long.bin");
        const HANDLE file = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size{};
        size.QuadPart = 32ll * 1024 * 1024;
        SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
        fixtures.push_back({path, ReferenceMd5(std::string(32 * 1024 * 1024, '\0'))});
    }
    // No text on the clipboard: its reader at each job's end is quickly done.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    const HWND button = Win32Native(form->StartBt);
    const int threadsBefore = UnnamedThreadCountAtRest();
    ASSERT_EQ(workerThreadCount(), 0);

    int depth = 0;
    int deepest = 0;
    int handlerDepth = 0;
    int handlerInsideALoop = 0;  // runs of the button's handler where none may run
    int mostWorkers = 0;
    int dialogs = 0;
    std::optional<Fixture> chosen;  // what the dialog answered last
    const auto sample = [&] { mostWorkers = std::max(mostWorkers, workerThreadCount()); };
    const auto pressKey = [](WORD key, bool ctrl) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(state);
        PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
        PostMessageW(GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        Application->ProcessMessages();
        state[VK_CONTROL] = state[VK_LCONTROL] = 0;
        SetKeyboardState(state);
    };

    const TControlEvent handler = form->StartBt->OnClick;
    form->StartBt->OnClick = [&](TObject* sender) {
        if (depth > 0 || handlerDepth > 0)
            ++handlerInsideALoop;
        ++handlerDepth;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{handlerDepth};
        handler(sender);
    };
    TOpenDialog::SetAnswerBytesHook([&]() -> std::optional<std::string> {
        ++dialogs;
        deepest = std::max(deepest, ++depth);
        const auto showFor = std::chrono::milliseconds(below(151));
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < showFor) {
            switch (below(8)) {
            case 0:
                TestPostClick(button);
                break;
            case 1:
                pressKey('O', true);
                break;
            default:
                break;
            }
            Application->ProcessMessages();
            sample();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        }
        --depth;
        if (below(6) == 0)
            return std::nullopt;
        chosen = fixtures[static_cast<std::size_t>(below(static_cast<int>(fixtures.size())))];
        return chosen->path;
    });

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int actions = 3 + below(20);
        for (int i = 0; i < actions; ++i) {
            switch (below(6)) {
            case 0:
                pressKey('O', true);
                break;
            case 1:
                pressKey(VK_ESCAPE, false);
                break;
            case 2:
                // A click as the system delivers it: through the queue, handled
                // whenever the window next looks at it (also inside the
                // button's handler, which handles what is queued first).
                TestPostClick(button);
                break;
            case 3:
                TestSendClick(button);
                break;
            case 4:
                // Ctrl+O, then a click still queued.
                TestPostClick(button);
                pressKey('O', true);
                break;
            default:
                Application->ProcessMessages();
                break;
            }
            sample();
        }
        // The clicks still queued arrive, then the last job runs out.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            Application->ProcessMessages();
            sample();
            if (!(form->Busy() || form->CheckingClipboard() || form->StartBt->Caption() != "Открыть")
                || std::chrono::steady_clock::now() > end)
                break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        }
        ASSERT_EQ(handlerInsideALoop, 0) << "the button's handler ran inside a modal loop or inside itself";
        ASSERT_LE(deepest, 1) << "a second dialog opened over the first";
        ASSERT_LE(mostWorkers, JobThreads) << "two jobs at once";
        ASSERT_FALSE(form->Busy());
        ASSERT_EQ(form->HashThread(), nullptr);
        ASSERT_EQ(form->StartBt->Caption(), "Открыть");
        const TFileDat* record = form->FileDat();
        if (chosen) {
            // The record is the file chosen last, whatever ran before it.
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(record->FilePath + record->FileName, chosen->path);
        }
        if (form->MdLabel->Tag > 0) {
            ASSERT_TRUE(chosen.has_value());
            ASSERT_EQ(form->MdLabel->Caption(), chosen->digest);
            ASSERT_EQ(record->MD5Str, chosen->digest);
        } else {
            ASSERT_EQ(form->MdLabel->Caption(), "");
        }
        ASSERT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
        ASSERT_TRUE(MainEnvironment::boxes().empty());
    }
    form->StartBt->OnClick = handler;
    std::printf("%d dialogs; at most %d job thread(s) at once\n", dialogs, mostWorkers);
    EXPECT_GT(dialogs, rounds);
}

}  // namespace
