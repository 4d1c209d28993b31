// The clipboard as plain text: CF_UNICODETEXT through OpenClipboard,
// EmptyClipboard and SetClipboardData. A clipboard that another program holds
// open raises an error for the application's error handler.

#include "Clipboard.h"

#include "Win32Backend.h"

#include <cstring>
#include <stdexcept>

namespace {

// The clipboard is opened for a window, which becomes its owner on
// EmptyClipboard; without one, SetClipboardData would fail.
HWND clipboardWindow()
{
    static const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                               Win32Instance(), nullptr);
    return window;
}

class OpenedClipboard {
public:
    OpenedClipboard()
    {
        if (!OpenClipboard(clipboardWindow()))
            throw std::runtime_error("Cannot open clipboard: " + SystemErrorText(GetLastError()));
    }
    ~OpenedClipboard() { CloseClipboard(); }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

}  // namespace

void TClipboard::SetAsText(const std::string& text)
{
    const std::wstring wide = Utf16(text);
    OpenedClipboard clipboard;
    EmptyClipboard();
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        throw std::runtime_error("Cannot copy to the clipboard: out of memory");
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) {
        const DWORD error = GetLastError();
        GlobalFree(memory);
        throw std::runtime_error("Cannot copy to the clipboard: " + SystemErrorText(error));
    }
}

std::string TClipboard::AsText() const
{
    OpenedClipboard clipboard;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return {};
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    std::string out = text ? Utf8(text) : std::string();
    GlobalUnlock(data);
    return out;
}

TClipboard Clipboard()
{
    return {};
}
