/*
 * Encodes Base64 through crypt32 and converts UTF-8 to Windows-1251 by way of UTF-16. Both
 * functions call the system twice, first for the length and then for the text.
 */
#include "ReferenceText.h"
#include "TestWin32.h"

#include <wincrypt.h>

std::string ReferenceBase64(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD length = 0;
    // With no buffer the call reports the length including the closing NUL; the second call sets
    // it to the characters written.
    if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &length))
        return "(CryptBinaryToStringA failed)";
    std::string text(length, '\0');
    CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, text.data(), &length);
    text.resize(length);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return text;
}

std::optional<std::string> ReferenceCp1251(const std::string& utf8)
{
    const std::wstring wide = TestUtf16(utf8);
    // An empty result from input that was not empty means the conversion to UTF-16 failed.
    if (wide.empty())
        return utf8.empty() ? std::optional<std::string>("") : std::nullopt;
    BOOL lacking = FALSE;
    const int size = static_cast<int>(wide.size());
    // Without best-fit matches, a character the code page lacks sets the flag instead of becoming
    // a lookalike. Malformed UTF-8 is caught here too, as it arrives as U+FFFD.
    const int length = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr,
                                           &lacking);
    if (length <= 0 || lacking)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}
