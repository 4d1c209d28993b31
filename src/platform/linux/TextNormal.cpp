#include "TextNormal.h"

#include <unistr.h>
#include <uninorm.h>

#include <cstdlib>

std::string ComposedText(std::string_view utf8)
{
    // ASCII is its own normal form, and most names are ASCII.
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return std::string(utf8);
    // The library would put U+FFFD where the bytes are no UTF-8; a name
    // that is no text stays as its bytes are.
    if (u8_check(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()) != nullptr)
        return std::string(utf8);
    std::size_t length = 0;
    uint8_t* composed =
        u8_normalize(UNINORM_NFC, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), nullptr, &length);
    if (!composed)
        return std::string(utf8);
    std::string text(reinterpret_cast<const char*>(composed), length);
    std::free(composed);
    return text;
}
