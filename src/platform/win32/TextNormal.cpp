/*
 * Brings UTF-8 text to Unicode's composed form (NFC) by way of UTF-16, so "e" followed by U+0301,
 * three bytes, comes back as the two bytes of U+00E9. Text that can't be converted or composed is
 * returned unchanged, never as an error.
 */
#include "TextNormal.h"

#include "WinApi.h"

#include <winnls.h>

#include <string>

std::string ComposedText(std::string_view utf8)
{
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII is already in composed form; text above 1048576 bytes is passed through as it is,
    // which also keeps the size within int.
    if (ascii || utf8.size() > (1u << 20))
        return std::string(utf8);
    const int size = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wide <= 0)
        return std::string(utf8);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, text.data(), wide);
    // The composed form is at most as long as the text, but the system may
    // ask for more room while it works: it says how much.
    int room = NormalizeString(NormalizationC, text.data(), wide, nullptr, 0);
    // At most four tries, so growing estimates can't loop forever.
    for (int round = 0; room > 0 && round < 4; ++round) {
        std::wstring composed(static_cast<std::size_t>(room), L'\0');
        const int got = NormalizeString(NormalizationC, text.data(), wide, composed.data(), room);
        if (got > 0) {
            composed.resize(static_cast<std::size_t>(got));
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, composed.data(), got, nullptr, 0, nullptr, nullptr);
            std::string out(static_cast<std::size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, composed.data(), got, out.data(), bytes, nullptr, nullptr);
            return out;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        // With too small a buffer the result is the negated new estimate: -12 means try 12 units.
        room = -got;
    }
    return std::string(utf8);
}
