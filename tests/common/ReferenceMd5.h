#pragma once
// OpenSSL's MD5, the independent reference the tests compare with, as 32
// lowercase hex digits.

#include <cstddef>
#include <string>

std::string ReferenceMd5(const void* data, std::size_t size);
inline std::string ReferenceMd5(const std::string& bytes)
{
    return ReferenceMd5(bytes.data(), bytes.size());
}
// The file at these file-system bytes, read with plain POSIX calls (any name,
// also one that is not valid UTF-8); empty when it cannot be read.
std::string ReferenceMd5OfFile(const std::string& path);
