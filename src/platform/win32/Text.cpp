/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into UTF-8 messages. Both
 * conversions call the system twice, first to measure and then to fill a string of exactly that
 * size.
 */
#include "WinApi.h"

#include <stdexcept>

std::wstring Utf16(const std::string& utf8)
{
    // A zero length makes MultiByteToWideChar fail, so without this test empty text would be
    // thrown as invalid UTF-8.
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        throw std::range_error("text is not valid UTF-8");
    std::wstring utf16(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, utf16.data(), length);
    return utf16;
}

std::string Utf8(const std::wstring& utf16)
{
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string SystemErrorText(DWORD error)
{
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast;
    // IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : std::wstring();
    // Freed only after message has its own copy.
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    if (message.empty())
        return "system error " + std::to_string(error);
    return Utf8(message);
}
