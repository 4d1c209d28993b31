#pragma once
// Unicode's code points as UTF-8, for the texts the program decodes from
// other encodings (Windows-1251, UTF-16).

#include <string>

// Appends the code point (below U+110000) as one to four bytes of UTF-8.
void AppendUtf8(std::string& out, char32_t c);
