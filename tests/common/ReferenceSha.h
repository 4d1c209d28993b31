#pragma once
// An independent SHA the tests compare with, as lowercase hex: OpenSSL's
// one-shot functions on Linux (the program feeds libcrypto through EVP),
// advapi32.dll's CryptoAPI on Windows (the program uses CNG).

#include "ShaDigest.h"

#include <cstddef>
#include <string>

std::string ReferenceSha(TDigestKind kind, const void* data, std::size_t size);
inline std::string ReferenceSha(TDigestKind kind, const std::string& bytes)
{
    return ReferenceSha(kind, bytes.data(), bytes.size());
}
