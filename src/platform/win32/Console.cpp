#include "Console.h"

#include "WinApi.h"

#include <stdexcept>

void WriteErrorLine(const std::string& line)
{
    const std::string text = line + "\r\n";
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    bool attached = false;
    if (!out || out == INVALID_HANDLE_VALUE) {
        // A window program gets no console of its own; it borrows its
        // parent's for the line, if the parent has one.
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        attached = true;
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            FreeConsole();
            return;
        }
    }
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        // A console shows UTF-16 whatever its code page is.
        std::wstring wide;
        try {
            wide = Utf16(text);
        } catch (const std::range_error&) {
            wide = L"?\r\n";
        }
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        // A pipe or a file takes the bytes, UTF-8 as everywhere in the program.
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    if (attached) {
        CloseHandle(out);
        FreeConsole();
    }
}
