#include "Console.h"

#include "WinApi.h"

#include <shellapi.h>

#include <stdexcept>
#include <vector>

namespace {

// Writes the text to the handle: UTF-16 to a console, whatever its code
// page, and the bytes (UTF-8, as everywhere in the program) to a pipe or a
// file.
void writeText(HANDLE out, const std::string& text)
{
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        std::wstring wide;
        try {
            wide = Utf16(text);
        } catch (const std::range_error&) {
            wide = L"?\r\n";
        }
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

// The length of the line shown in place, in UTF-16 units, to be covered
// when a shorter one replaces it.
std::size_t progressShown = 0;

}  // namespace

void WriteErrorLine(const std::string& line)
{
    const std::string text = line + "\r\n";
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE) {
        writeText(out, text);
        return;
    }
    // A window program gets no console of its own; it borrows its parent's
    // for the line, if the parent has one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        writeText(out, text);
        CloseHandle(out);
    }
    FreeConsole();
}

void WriteOutputLine(const std::string& line)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE)
        writeText(out, line + "\r\n");
}

bool ErrorIsTerminal()
{
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return out && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
}

void ShowProgressLine(const std::string& text)
{
    if (!ErrorIsTerminal())
        return;
    std::wstring wide;
    try {
        wide = Utf16(text);
    } catch (const std::range_error&) {
        wide.clear();
    }
    const std::size_t length = wide.size();
    if (length < progressShown)
        wide.append(progressShown - length, L' ');
    progressShown = length;
    wide = L"\r" + wide + (wide.size() > length ? L"\r" + wide.substr(0, length) : std::wstring());
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

std::vector<std::string> Win32CommandLineArguments(const wchar_t* commandLine)
{
    std::vector<std::string> arguments;
    int count = 0;
    // The narrow argv holds the names in the system's code page, which cannot
    // spell every name a file may have; the wide command line can.
    LPWSTR* list = CommandLineToArgvW(commandLine, &count);
    if (!list)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(list[i]));
    LocalFree(list);
    return arguments;
}

std::vector<std::string> ProgramArguments(int, char**)
{
    return Win32CommandLineArguments(GetCommandLineW());
}
