// What Quorvel.exe carries besides its code, read from the built file as the
// system's loader and shell read it: the manifest, the version information
// and the icon.

#include "TestFiles.h"
#include "TestWin32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstring>
#include <cstdint>
#include <cctype>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryExW(TestUtf16(QUORVEL_PROGRAM).c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << QUORVEL_PROGRAM;
    }
    void TearDown() override
    {
        if (module)
            FreeLibrary(module);
    }
    std::string resource(LPCWSTR type, LPCWSTR name) const
    {
        const HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
    HMODULE module = nullptr;
};

TEST_F(ProgramFile, ManifestAsksForCommonControls6AsInvokerAndPerMonitorDpi)
{
    const std::string manifest = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    for (const char* wanted :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\"",
          "uiAccess=\"false\"", ">true/pm</dpiAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>"})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
}

TEST_F(ProgramFile, VersionIsOneZeroZeroZero)
{
    const std::string block = resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(block.empty());
    // VerQueryValue wants a writable copy of the block.
    std::string copy = block;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    for (const wchar_t* key : {L"\\StringFileInfo\\041904B0\\FileVersion", L"\\StringFileInfo\\041904B0\\ProductVersion"}) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(copy.data(), key, reinterpret_cast<void**>(&text), &size)) << key;
        EXPECT_EQ(std::wstring(text), L"1.0.0.0");
    }
}

TEST_F(ProgramFile, TheFirstIconIsTheProgramsOwn)
{
    // The shell shows the file's first icon group.
    struct First {
        std::wstring name;
    } first;
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(14),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
            reinterpret_cast<First*>(out)->name = IS_INTRESOURCE(name) ? L"#" : name;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ(first.name, L"APPICON");
    const HICON icon = static_cast<HICON>(LoadImageW(module, L"APPICON", IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    if (icon)
        DestroyIcon(icon);
}

// The program file imports only the system's own DLLs: nothing to ship
// beside it. Read from the file's import directory, as the loader reads it.
TEST(ProgramImports, AreOnlyWindowsOwnDlls)
{
    std::ifstream in(FsPath(QUORVEL_PROGRAM), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 0x200u);
    const auto at = [&file](std::size_t offset, auto value) {
        EXPECT_LE(offset + sizeof value, file.size());
        if (offset + sizeof value <= file.size())
            std::memcpy(&value, file.data() + offset, sizeof value);
        return value;
    };
    const auto pe = at(0x3C, std::uint32_t{});
    ASSERT_EQ(at(pe, std::uint32_t{}), 0x00004550u);  // "PE\0\0"
    const auto sections = at(pe + 6, std::uint16_t{});
    const auto optionalSize = at(pe + 20, std::uint16_t{});
    const std::size_t optional = pe + 24;
    ASSERT_EQ(at(optional, std::uint16_t{}), 0x20Bu);  // PE32+
    const auto importRva = at(optional + 112 + 8, std::uint32_t{});  // data directory 1
    // A virtual address to its place in the file, through the section table.
    const auto offsetOf = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t k = 0; k < sections; ++k) {
            const std::size_t header = optional + optionalSize + 40 * k;
            const auto virtualAddress = at(header + 12, std::uint32_t{});
            const auto rawSize = at(header + 16, std::uint32_t{});
            const auto rawOffset = at(header + 20, std::uint32_t{});
            if (rva >= virtualAddress && rva < virtualAddress + rawSize)
                return rawOffset + (rva - virtualAddress);
        }
        return 0;
    };
    std::vector<std::string> imported;
    for (std::size_t entry = offsetOf(importRva); entry != 0 && imported.size() < 64; entry += 20) {
        const auto nameRva = at(entry + 12, std::uint32_t{});
        if (nameRva == 0)
            break;
        std::string name(file.c_str() + offsetOf(nameRva));
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        imported.push_back(name);
    }
    std::sort(imported.begin(), imported.end());
    // Every one ships with Windows: advapi32 and ws2_32 for the linked-in
    // libgcrypt, normaliz for Unicode's composed form of names.
    const std::vector<std::string> system = {"advapi32.dll", "bcrypt.dll",  "comctl32.dll", "comdlg32.dll",
                                             "gdi32.dll",    "kernel32.dll", "msvcrt.dll",   "normaliz.dll",
                                             "ole32.dll",    "shell32.dll", "user32.dll",   "ws2_32.dll"};
    EXPECT_EQ(imported, system);
}

// Each picture's icon holds it at every side the windows draw it at on
// screens of 100%, 125%, 150% and 200%, so that the system never scales a
// picture: the layout's side scaled and rounded, as the windows scale it.
struct PictureSides {
    const wchar_t* resource;
    std::vector<int> layoutSides;
};

class PictureIcons : public ProgramFile, public ::testing::WithParamInterface<PictureSides> {};

TEST_P(PictureIcons, HoldEverySideTheWindowsDrawAtEachScale)
{
    // The icon group: a header of three words, then 14-byte entries whose
    // first byte is the width (0 for 256).
    const std::string group = resource(MAKEINTRESOURCEW(14), GetParam().resource);
    ASSERT_GE(group.size(), 6u);
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(group[4]) | (static_cast<unsigned char>(group[5]) << 8));
    ASSERT_EQ(group.size(), 6 + 14 * count);
    std::vector<int> held;
    for (std::size_t k = 0; k < count; ++k) {
        const int width = static_cast<unsigned char>(group[6 + 14 * k]);
        held.push_back(width == 0 ? 256 : width);
    }
    for (int side : GetParam().layoutSides)
        for (int dpi : {96, 120, 144, 192}) {
            const int wanted = MulDiv(side, dpi, 96);
            EXPECT_NE(std::find(held.begin(), held.end(), wanted), held.end()) << side << " at " << dpi;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Program, PictureIcons,
    ::testing::Values(PictureSides{L"APPICON", {16, 32, 48}}, PictureSides{L"PICTURE_OPEN_SVG", {16}},
                      PictureSides{L"PICTURE_LINKS_L00_RFC1321_SVG", {16}},
                      PictureSides{L"PICTURE_LINKS_L14_MD5_BSD_MACOS_SVG", {16}},
                      PictureSides{L"PICTURE_ABOUT_INFO_SVG", {16}}, PictureSides{L"PICTURE_ABOUT_CLOSE_SVG", {14}},
                      PictureSides{L"PICTURE_ABOUT_WEB_SVG", {20}}, PictureSides{L"PICTURE_MARK_MATCH_SVG", {12}},
                      PictureSides{L"PICTURE_MARK_MISMATCH_SVG", {12}}),
    [](const ::testing::TestParamInfo<PictureSides>& info) {
        std::string name;
        for (const wchar_t* c = info.param.resource; *c; ++c)
            name += static_cast<char>(*c);
        return name;
    });

// ---- The program started with arguments ------------------------------------

// The program as the shell starts it, its standard error read through a pipe.
class StartedProgram {
public:
    explicit StartedProgram(const std::vector<std::string>& arguments)
    {
        // The program's path as Windows spells it: Wine's drive Z: is the root.
        std::string program = std::string("Z:") + QUORVEL_PROGRAM;
        for (char& c : program)
            if (c == '/')
                c = '\\';
        std::wstring commandLine = L"\"" + TestUtf16(program) + L"\"";
        for (const std::string& argument : arguments)
            commandLine += L" \"" + TestUtf16(argument) + L"\"";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&m_errorRead, &m_errorWrite, &inherit, 1 << 16);
        SetHandleInformation(m_errorRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdError = m_errorWrite;
        m_started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                                   &m_process);
        CloseHandle(m_errorWrite);
        m_errorWrite = nullptr;
    }
    ~StartedProgram()
    {
        if (m_started) {
            if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(m_process.hProcess, 99);
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
        CloseHandle(m_errorRead);
    }
    bool Started() const { return m_started; }

    // The program's main window once it is on show, or none within the time.
    HWND MainWindow() const
    {
        struct Search {
            DWORD process;
            HWND found = nullptr;
        };
        for (int i = 0; i < 300; ++i) {
            Search search{m_process.dwProcessId};
            EnumWindows(
                [](HWND window, LPARAM out) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(out);
                    DWORD process = 0;
                    GetWindowThreadProcessId(window, &process);
                    if (process != s->process || !IsWindowVisible(window))
                        return TRUE;
                    s->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            if (search.found)
                return search.found;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return nullptr;
    }

    // Whether one of the window's controls shows the text within the time
    // (in tenths of a second).
    static bool Shows(HWND window, const std::wstring& text, int tenths = 300)
    {
        struct Search {
            const std::wstring* text;
            bool found = false;
        };
        for (int i = 0; i < tenths; ++i) {
            Search search{&text};
            EnumChildWindows(
                window,
                [](HWND child, LPARAM out) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(out);
                    wchar_t shown[128] = {};
                    SendMessageW(child, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(shown));
                    s->found = *s->text == shown;
                    return !s->found;
                },
                reinterpret_cast<LPARAM>(&search));
            if (search.found)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Whether the program's loop has handled everything that was queued for
    // the window before: a minimise posted now is handled behind it, and
    // shows in the window's state; the restore after it too.
    static bool HandledWhatWasQueued(HWND window)
    {
        const auto shows = [](const std::function<bool()>& state) {
            for (int i = 0; i < 300; ++i) {
                if (state())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        };
        PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        if (!shows([window] { return IsIconic(window) != FALSE; }))
            return false;
        PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        return shows([window] { return IsIconic(window) == FALSE; });
    }

    // Closes the main window and returns the program's exit code.
    DWORD Close(HWND window)
    {
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_process.hProcess, 20000) != WAIT_OBJECT_0)
            return 98;
        DWORD code = 97;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // Everything the program wrote to its standard error (once it has ended).
    std::string ErrorOutput()
    {
        return TestReadAll(m_errorRead);
    }

private:
    HANDLE m_errorRead = nullptr;
    HANDLE m_errorWrite = nullptr;
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

struct StartCase {
    const char* name;
    bool withFile;
    std::vector<std::string> arguments;
    bool usage;
};

class ProgramStarted : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProgramStarted, WithOneFileHashesItOtherwiseSaysHowAndOpensEmpty)
{
    TempDir dir;
    const std::string file = WriteFile(dir.FilePath("лиса 🦊.txt"), "The quick brown fox jumps over the lazy dog");
    std::vector<std::string> arguments = GetParam().arguments;
    if (GetParam().withFile)
        arguments.insert(arguments.begin(), file);
    StartedProgram program(arguments);
    ASSERT_TRUE(program.Started());
    const HWND window = program.MainWindow();
    ASSERT_NE(window, nullptr);
    const bool hashes = GetParam().withFile && !GetParam().usage;
    const std::wstring digest = L"9e107d9d372bb6826bd81d3542a419d6";
    if (hashes) {
        EXPECT_TRUE(StartedProgram::Shows(window, digest));
    } else {
        // Idle, and no job comes: none once the loop has handled what the
        // start queued (the command line is acted on before the loop runs).
        EXPECT_TRUE(StartedProgram::Shows(window, L"Открыть"));
        EXPECT_TRUE(StartedProgram::HandledWhatWasQueued(window));
        EXPECT_FALSE(StartedProgram::Shows(window, digest, 1));
        EXPECT_FALSE(StartedProgram::Shows(window, L"Стоп", 1));
    }
    EXPECT_EQ(program.Close(window), 0u);
    EXPECT_EQ(program.ErrorOutput(), GetParam().usage ? "Использование: Quorvel [ФАЙЛ [ФАЙЛ2]]\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Win32Program, ProgramStarted,
                         ::testing::Values(StartCase{"one_file", true, {}, false},
                                           StartCase{"nothing", false, {}, false},
                                           StartCase{"two_files", true, {"other.txt"}, false},
                                           StartCase{"three_files", true, {"other.txt", "third.txt"}, true},
                                           StartCase{"an_option", false, {"--help"}, true}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
