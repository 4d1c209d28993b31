#pragma once
// An independent digest the tests compare the program's with, as lowercase
// hex: libgcrypt's one-shot function on Linux (the program feeds OpenSSL's
// libcrypto); on Windows advapi32.dll's CryptoAPI for the SHA-1 and SHA-2
// kinds it has (the program uses CNG), and libgcrypt's one-shot function for
// the rest, which the program feeds piece by piece (the known answers of
// tst_librarydigest check those against the standards' own).

#include "LibraryDigest.h"

#include <cstddef>
#include <string>

std::string ReferenceDigest(TDigestKind kind, const void* data, std::size_t size);
inline std::string ReferenceDigest(TDigestKind kind, const std::string& bytes)
{
    return ReferenceDigest(kind, bytes.data(), bytes.size());
}

// libgcrypt's digest of the bytes, for a library's kind.
std::string GcryptDigest(TDigestKind kind, const void* data, std::size_t size);
