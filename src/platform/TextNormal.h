#pragma once
// Unicode's composed normal form (NFC) of a UTF-8 text, from the system's
// libraries: libunistring on Linux, NormalizeString on Windows. A name a Mac
// wrote decomposed ("e" and a combining accent) and the same name composed
// are one name to a person, and must be one to a checksum list's reader.

#include <string>
#include <string_view>

// The text in NFC; the text as it is where it is no valid UTF-8 or the
// system cannot say.
std::string ComposedText(std::string_view utf8);
