// The program's windows over the Win32 layer, driven through their real
// handles under Wine, where Windows has its own cases: the main window's
// layout, drops and command lines naming what is no file, a clipboard owner
// that does not answer. Whole jobs, stops, closing, the files that cannot be
// read (Windows' own among the rows, MainFailuresWin32.cpp), ordinary drops
// and command lines, and the About window, are the shared scenarios'
// (tests/ui/contract).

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
#include "WaitingPeersWin32.h"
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
    EXPECT_EQ(form->MdLabel->Hint(), "двойной щелчёк - копировать в буфер\nMD5 совпадает с суммой из буфера обмена");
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
        EXPECT_EQ(form->MdLabel->Hint(), "двойной щелчёк - копировать в буфер\nMD5 совпадает с суммой из буфера обмена");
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
    std::vector<HANDLE> pipeHandles;
    const DWORD offered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    switch (GetParam().kind) {
    case DropCase::Device:
        data = TestDataObject::Files({"NUL"});
        break;
    case DropCase::SerialPort:
        data = TestDataObject::Files({"COM1"});
        break;
    case DropCase::WaitingPipe: {
        const std::string name = WaitingPipeName("drop");
        ASSERT_TRUE(StartWaitingPipeServer(name, pipeHandles));
        data = TestDataObject::Files({name});
        break;
    }
    case DropCase::HostFifo: {
        if (!UnderWine())
            GTEST_SKIP() << "no host system here: not under Wine";
        ASSERT_TRUE(StartWaitingWriter(dir));
        data = TestDataObject::Files({dir.FilePath("fifo")});
        break;
    }
    }
    const TestDropEffects effects = TestDragAndDrop(target, data, offered);
    data->Release();
    // Looked at, dragged over and dropped, they were never opened.
    if (GetParam().kind == DropCase::WaitingPipe)
        ExpectServerStillWaiting(WaitingPipeName("drop"));
    for (const HANDLE h : pipeHandles)
        CloseHandle(h);
    if (GetParam().kind == DropCase::HostFifo)
        ExpectWriterStillWaiting(dir);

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
