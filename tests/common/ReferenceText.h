#pragma once
// Independent text conversions the tests compare with: the system's own
// (OpenSSL and glibc's iconv on Linux, crypt32 and the code-page tables on
// Windows).

#include <optional>
#include <string>

// Standard Base64 (RFC 4648, '=' padding, no line breaks).
std::string ReferenceBase64(const std::string& bytes);

// UTF-8 text in the Windows-1251 code page; nothing when a character lacks
// there or the input is not UTF-8.
std::optional<std::string> ReferenceCp1251(const std::string& utf8);
