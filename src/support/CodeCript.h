#pragma once
// Decoding of the texts the program keeps in encoded form (the About window's
// product name, information lines and targets).
//
// The stored form has the bit layout of Base64 (RFC 4648) over an alphabet of
// our own: 64 distinct characters in an order of our own. The stored texts are
// encoded with exactly this alphabet; changing it means encoding them anew
// (see the quorvel-encode tool).

#include <string>
#include <string_view>

// A character's value is its position here, counting from 0. No '=' (it is
// the padding character) and no NUL (it ends an encoded text).
inline constexpr std::string_view CodeAlphabet =
    "EJex-_LMHcyPNkA5BS4qCnRZ3zfiQO196vtwrKmp0GDblIjVWF2UsTdhauYX7o8g";

// Decodes an encoded text into 8-bit text, one character per decoded byte.
// Only the part before the first NUL counts; trailing characters that do not
// fill a group of four are ignored; a character outside the alphabet counts as
// -1 and is neither skipped nor reported; a decoded zero byte stays in the
// result.
std::string DecodeString(const std::string& encoded);
