// The program's windows over the Win32 layer, driven through their real
// handles under Wine: the main window's layout, whole jobs compared with
// Windows' own MD5, stopping, copying, files that cannot be read, names in
// and beyond Windows-1251, and the About window shown modally and freed.

#include "Application.h"
#include "Clipboard.h"
#include "Label.h"
#include "ListView.h"
#include "MessagePump.h"
#include "OpenDialog.h"
#include "ReferenceMd5.h"
#include "SpeedButton.h"
#include "TestDropData.h"
#include "TestFiles.h"
#include "TestWin32.h"
#include "Win32Native.h"
#include "about.h"
#include "main.h"

#include <gtest/gtest.h>

#include <memory>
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

TEST_F(MainWindow, LaidOutAsDesigned)
{
    const HWND window = form->Handle();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 374);
    EXPECT_EQ(client.bottom, 332);
    EXPECT_EQ(form->Caption(), "Quorvel");
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    struct Place {
        TControl* control;
        RECT wanted;
    };
    for (const Place& p : {Place{form->MdLabel, {93, 15, 366, 35}}, Place{form->StartBt, {8, 10, 88, 35}},
                           Place{form->ProdList, {8, 44, 366, 324}}}) {
        const RECT r = placeOf(Win32Native(p.control));
        EXPECT_EQ(r.left, p.wanted.left) << p.control->Name();
        EXPECT_EQ(r.top, p.wanted.top) << p.control->Name();
        EXPECT_EQ(r.right, p.wanted.right) << p.control->Name();
        EXPECT_EQ(r.bottom, p.wanted.bottom) << p.control->Name();
        EXPECT_EQ(GetParent(Win32Native(p.control)), window);
    }
    EXPECT_EQ(form->ProdList->Count(), 15);
    EXPECT_EQ(SendMessageW(Win32Native(form->ProdList), LVM_GETITEMCOUNT, 0, 0), 15);
    EXPECT_EQ(Win32TooltipText(form->ProdList),
              "Щёлкните дважды по выбранному пункту, чтобы открыть страницу в браузере");
    EXPECT_EQ(GetFocus(), Win32Native(form->ProdList));
    // The About command sits at the right end of the list's header.
    const RECT about = placeOf(Win32Native(form->AboutBt));
    EXPECT_EQ(about.right, 366 - 2);
    EXPECT_GT(about.top, 44);
    // It lies over the list, so it must be the topmost there and the list must
    // leave its place unpainted (the list was seen drawing over it).
    const POINT centre{(about.left + about.right) / 2, (about.top + about.bottom) / 2};
    EXPECT_EQ(ChildWindowFromPointEx(window, centre, CWP_SKIPINVISIBLE), Win32Native(form->AboutBt));
    EXPECT_TRUE(GetWindowLongPtrW(Win32Native(form->ProdList), GWL_STYLE) & WS_CLIPSIBLINGS);
}

TEST_F(MainWindow, JobDigestEqualsWindowsOwnAndCopies)
{
    std::string bytes(3 * 31744 + 1234, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string path = WriteFile(dir.FilePath("data.bin"), bytes);
    const std::string digest = runJob(path);
    EXPECT_EQ(digest, ReferenceMd5(bytes));
    EXPECT_EQ(form->FileDat()->FileName, "data.bin");
    EXPECT_EQ(form->FileDat()->FilePath, dir.Path() + "\\");
    EXPECT_EQ(form->StartBt->Caption(), "Открыть");
    EXPECT_EQ(Win32TooltipText(form->MdLabel), "двойной щелчёк - копировать в буфер");
    EXPECT_EQ(form->MdLabel->Cursor(), crHandPoint);

    const HWND label = Win32Native(form->MdLabel);
    SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(form->MdLabel->FontColor(), clBlue);
    SendMessageW(label, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(form->MdLabel->Tag, 2);
    EXPECT_EQ(form->MdLabel->FontColor(), clPurple);
    EXPECT_EQ(Clipboard().AsText(), digest);
    SendMessageW(label, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), clPurple);
    EXPECT_TRUE(MainEnvironment::boxes().empty());
}

struct NameCase {
    const char* name;
    const char* file;
};

class FileNames : public MainWindow, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNames, AnyNameIsHashed)
{
    const std::string bytes = "The quick brown fox jumps over the lazy dog";
    const std::string path = WriteFile(dir.FilePath(GetParam().file), bytes);
    EXPECT_EQ(runJob(path), "9e107d9d372bb6826bd81d3542a419d6");
}

INSTANTIATE_TEST_SUITE_P(Win32Main, FileNames,
                         ::testing::Values(NameCase{"ascii", "fox.txt"}, NameCase{"cyrillic", "лиса.txt"},
                                           // Greek, CJK and an emoji: outside Windows-1251.
                                           NameCase{"beyond1251", "αλεπού 狐 🦊.txt"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindow, FileHeldOpenForWritingGivesNoDigest)
{
    const std::string path = WriteFile(dir.FilePath("held.bin"), std::string(5000, 'x'));
    // Another writer holds it: writing denied to others cannot be had.
    const HANDLE writer = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(runJob(path), "");
    EXPECT_EQ(form->MdLabel->Tag, 1);
    CloseHandle(writer);
    EXPECT_TRUE(MainEnvironment::boxes().empty());
}

TEST_F(MainWindow, StopLeavesAnEmptyLabel)
{
    // Large enough to be still hashing at the second click.
    const std::string path = dir.FilePath("big.bin");
    const HANDLE file = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 512ll * 1024 * 1024;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    answer = path;
    form->StartBt->Click();
    ASSERT_TRUE(WaitUntil([this] { return form->Busy(); }));
    // A report as the worker posts it, and then the worker's own.
    SendMessageW(form->Handle(), WM_USER + 2, 42, 0);
    EXPECT_EQ(form->MdLabel->Caption(), "обработка: 42%");
    EXPECT_TRUE(WaitUntil([this] {
        const std::string shown = form->MdLabel->Caption();
        return shown != "обработка: 42%" && shown.rfind("обработка: ", 0) == 0 && shown.back() == '%';
    }));
    form->StartBt->Click();
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->StartBt->Caption(), "Открыть");
    EXPECT_EQ(form->MdLabel->Caption(), "");
    EXPECT_EQ(form->MdLabel->Tag, 0);
    // Late reports are ignored.
    ProcessPostedMessages();
    EXPECT_EQ(form->MdLabel->Caption(), "");
}

TEST_F(MainWindow, AboutIsModalAndFreedOnClose)
{
    static TMainForm* mainForm = nullptr;
    static std::vector<std::string> seen;
    mainForm = form;
    seen.clear();
    const int before = form->ComponentCount();
    // Runs inside the About window's modal loop.
    // The timer may first fire before the window exists (AboutClick handles
    // pending messages first); it looks again at the next tick.
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
        TAboutForm* about = nullptr;
        for (int i = 0; i < mainForm->ComponentCount(); ++i)
            if (auto* a = dynamic_cast<TAboutForm*>(mainForm->Components(i)))
                about = a;
        static int ticks = 0;
        if (!about || !IsWindowVisible(about->Handle())) {
            // Ten seconds without the window on show: fail rather than hang.
            if (++ticks < 500)
                return;
            KillTimer(nullptr, timer);
            seen.push_back("never shown");
            if (about)
                SendMessageW(about->Handle(), WM_CLOSE, 0, 0);
            return;
        }
        KillTimer(nullptr, timer);
        seen.push_back(IsWindowEnabled(mainForm->Handle()) ? "main enabled" : "main disabled");
        seen.push_back("shown");
        seen.push_back(GetWindow(about->Handle(), GW_OWNER) == mainForm->Handle() ? "owned" : "not owned");
        seen.push_back(about->InfoLabel->Caption().substr(0, 26));
        seen.push_back(about->DonateBt->Hint().substr(0, 8));
        SendMessageW(Win32Native(about->CloseBt), BM_CLICK, 0, 0);
    });
    form->AboutClick(form);
    EXPECT_EQ(seen, (std::vector<std::string>{"main disabled", "shown", "owned", "version 1.0 (build 010002)",
                                              "Support "}));
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    // Freed once the loop handles the release.
    EXPECT_EQ(form->ComponentCount(), before + 1);
    ProcessPostedMessages();
    EXPECT_EQ(form->ComponentCount(), before);
}

TEST_F(MainWindow, DoubleClickOpensTheSelectedAddressOnly)
{
    std::vector<std::wstring> opened;
    SetShellExecuteHook([&](const std::wstring& verb, const std::wstring& target, int show) {
        opened.push_back(verb + L" " + target + (show == SW_SHOWDEFAULT ? L" default" : L" other"));
        return true;
    });
    const HWND list = Win32Native(form->ProdList);
    const auto doubleClick = [&] {
        NMITEMACTIVATE note{};
        note.hdr.hwndFrom = list;
        note.hdr.code = NM_DBLCLK;
        note.iItem = -1;
        SendMessageW(form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    };
    doubleClick();  // nothing selected
    EXPECT_TRUE(opened.empty());
    form->ProdList->SetItemIndex(0);
    doubleClick();
    form->ProdList->SetItemIndex(-1);
    // The deselected entry keeps no focus frame.
    EXPECT_EQ(form->ProdList->ItemFocused(), nullptr);
    doubleClick();
    SetShellExecuteHook(nullptr);
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"open https://www.rfc-editor.org/rfc/rfc1321 default"}));
}

TEST_F(MainWindow, ClosingWhileHashingStopsTheJobAndEndsTheLoop)
{
    const std::string path = dir.FilePath("long.bin");
    const HANDLE file = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 512ll * 1024 * 1024;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    answer = path;
    form->StartBt->Click();
    ASSERT_TRUE(WaitUntil([this] { return form->Busy(); }));
    // The close box, as the system sends it.
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->HashThread(), nullptr);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    // The main window's close ends the program's loop.
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// ---- Files dropped on the window, and the command line -------------------

// Runs a big job, for something to stop.
std::string makeLargeFile(const TempDir& dir)
{
    const std::string path = dir.FilePath("large.bin");
    const HANDLE file = CreateFileW(TestUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER size{};
    size.QuadPart = 512ll * 1024 * 1024;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    return path;
}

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

struct DropCase {
    const char* name;
    enum Kind { OneFile, TwoFiles, Folder, WebAddress, Gone, Device, MoveOnly } kind;
    bool taken;
};

class DropOnMainWindow : public MainWindow, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropOnMainWindow, OneFileIsHashedAnythingElseChangesNothing)
{
    // A digest already on show, which a refused drop leaves as it is.
    const std::string before = WriteFile(dir.FilePath("before.bin"), "abc");
    ASSERT_EQ(runJob(before), "900150983cd24fb0d6963f7d28e17f72");
    const std::string bytes(100000, 'q');
    const std::string file = WriteFile(dir.FilePath("брошен ✓.bin"), bytes);
    const std::string other = WriteFile(dir.FilePath("other.bin"), "x");

    ASSERT_TRUE(form->AcceptFiles());
    IDropTarget* target = Win32DropTarget(form);
    ASSERT_NE(target, nullptr);
    // The target is the one the system finds for the window.
    EXPECT_EQ(RegisterDragDrop(form->Handle(), target), DRAGDROP_E_ALREADYREGISTERED);

    TestDataObject* data = nullptr;
    DWORD offered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    switch (GetParam().kind) {
    case DropCase::OneFile:
        data = TestDataObject::Files({file});
        break;
    case DropCase::TwoFiles:
        data = TestDataObject::Files({file, other});
        break;
    case DropCase::Folder:
        data = TestDataObject::Files({dir.Path()});
        break;
    case DropCase::WebAddress:
        data = TestDataObject::Text("https://www.rfc-editor.org/rfc/rfc1321.txt");
        break;
    case DropCase::Gone:
        data = TestDataObject::Files({dir.FilePath("never-made.bin")});
        break;
    case DropCase::Device:
        data = TestDataObject::Files({"NUL"});
        break;
    case DropCase::MoveOnly:
        data = TestDataObject::Files({file});
        offered = DROPEFFECT_MOVE;
        break;
    }
    const TestDropEffects effects = TestDragAndDrop(target, data, offered);
    data->Release();

    const DWORD wanted = GetParam().taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    EXPECT_EQ(effects.enter, wanted);
    EXPECT_EQ(effects.over, wanted);
    EXPECT_EQ(effects.drop, wanted);
    if (!GetParam().taken) {
        ProcessPostedMessages();
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->StartBt->Caption(), "Открыть");
        EXPECT_EQ(form->MdLabel->Caption(), "900150983cd24fb0d6963f7d28e17f72");
        EXPECT_EQ(form->MdLabel->Tag, 1);
        EXPECT_EQ(form->FileDat()->FileName, "before.bin");
        EXPECT_EQ(offeredByTheDialog(form), TestUtf16(before));
        return;
    }
    EXPECT_EQ(form->StartBt->Caption(), "Стоп");
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
    EXPECT_EQ(form->FileDat()->FileName, "брошен ✓.bin");
    EXPECT_EQ(offeredByTheDialog(form), TestUtf16(file));
    EXPECT_TRUE(MainEnvironment::boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Win32Main, DropOnMainWindow,
                         ::testing::Values(DropCase{"one_file", DropCase::OneFile, true},
                                           DropCase{"two_files", DropCase::TwoFiles, false},
                                           DropCase{"a_folder", DropCase::Folder, false},
                                           DropCase{"a_web_address", DropCase::WebAddress, false},
                                           DropCase{"a_file_that_is_gone", DropCase::Gone, false},
                                           DropCase{"a_device", DropCase::Device, false},
                                           DropCase{"offered_only_to_move", DropCase::MoveOnly, false}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindow, DropWhileHashingStopsTheJobAndHashesTheDroppedFile)
{
    answer = makeLargeFile(dir);
    form->StartBt->Click();
    ASSERT_TRUE(WaitUntil([this] { return form->Busy(); }));
    const TFileDat* running = form->FileDat();
    const std::string bytes(70000, 's');
    const std::string small = WriteFile(dir.FilePath("small.bin"), bytes);
    TestDataObject* data = TestDataObject::Files({small});
    const TestDropEffects effects = TestDragAndDrop(Win32DropTarget(form), data);
    data->Release();
    EXPECT_EQ(effects.drop, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_NE(form->FileDat(), running);
    EXPECT_EQ(form->FileDat()->FileName, "small.bin");
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
    EXPECT_EQ(form->StartBt->Caption(), "Открыть");
}

TEST_F(MainWindow, DropWhileTheDialogIsOpenIsRefused)
{
    const std::string chosen = WriteFile(dir.FilePath("chosen.bin"), "abc");
    const std::string dropped = WriteFile(dir.FilePath("dropped.bin"), std::string(30000, 'd'));
    TestDropEffects effects{DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY};
    TOpenDialog::SetAnswerBytesHook([&]() -> std::optional<std::string> {
        TestDataObject* data = TestDataObject::Files({dropped});
        effects = TestDragAndDrop(Win32DropTarget(form), data);
        data->Release();
        return chosen;
    });
    form->StartBt->Click();
    EXPECT_EQ(effects.enter, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(effects.over, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(effects.drop, static_cast<DWORD>(DROPEFFECT_NONE));
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(form->FileDat()->FileName, "chosen.bin");
}

// What the program writes to its standard error meanwhile.
class StdErrCapture {
public:
    StdErrCapture()
    {
        m_saved = GetStdHandle(STD_ERROR_HANDLE);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, FALSE};
        CreatePipe(&m_read, &m_write, &inherit, 1 << 16);
        SetStdHandle(STD_ERROR_HANDLE, m_write);
    }
    ~StdErrCapture()
    {
        SetStdHandle(STD_ERROR_HANDLE, m_saved);
        if (m_write)
            CloseHandle(m_write);
        CloseHandle(m_read);
    }
    std::string Take()
    {
        SetStdHandle(STD_ERROR_HANDLE, m_saved);
        CloseHandle(m_write);
        m_write = nullptr;
        std::string all;
        char buffer[256];
        DWORD got = 0;
        while (ReadFile(m_read, buffer, sizeof buffer, &got, nullptr) && got > 0)
            all.append(buffer, got);
        return all;
    }

private:
    HANDLE m_saved = nullptr;
    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // "FILE": the test's file
    bool hashes;
    bool usage;
};

class CommandLine : public MainWindow, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, OneFileIsHashedAnythingElseGetsTheUsageLine)
{
    const std::string bytes = "The quick brown fox jumps over the lazy dog";
    const std::string file = WriteFile(dir.FilePath("лиса 🦊.txt"), bytes);
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& a : arguments)
        if (a == "FILE")
            a = file;
    StdErrCapture capture;
    form->OpenCommandLine(arguments);
    EXPECT_EQ(capture.Take(), GetParam().usage ? "Использование: Quorvel [ФАЙЛ]\r\n" : "");
    if (!GetParam().hashes) {
        ProcessPostedMessages();
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->StartBt->Caption(), "Открыть");
        EXPECT_EQ(form->MdLabel->Caption(), "");
        EXPECT_EQ(form->FileDat(), nullptr);
        return;
    }
    EXPECT_EQ(form->StartBt->Caption(), "Стоп");
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(offeredByTheDialog(form), TestUtf16(file));
}

INSTANTIATE_TEST_SUITE_P(
    Win32Main, CommandLine,
    ::testing::Values(CommandLineCase{"one_file", {"FILE"}, true, false}, CommandLineCase{"none", {}, false, false},
                      CommandLineCase{"two_files", {"FILE", "FILE"}, false, true},
                      CommandLineCase{"an_option", {"--help"}, false, true},
                      CommandLineCase{"a_file_and_an_option", {"FILE", "-x"}, false, true},
                      CommandLineCase{"a_file_after_dashes", {"--", "FILE"}, true, false}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
