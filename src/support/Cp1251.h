#pragma once
// Windows-1251 8-bit text to UTF-8, for showing texts that are kept in that
// code page (the About window's decoded texts).

#include <string>

// Every byte gives one character: 0x00-0x7F are ASCII, the upper half follows
// the Windows-1251 code page. 0x98, unassigned there, becomes U+0098 as
// Windows itself does, so no byte is lost and a zero byte stays a zero byte.
std::string FromCp1251(const std::string& text);
