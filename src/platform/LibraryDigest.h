#pragma once
// The digests besides MD5 that download pages publish (DigestKind.h), from
// libraries made for the job: OpenSSL's libcrypto on Linux; on Windows the
// system's CNG (bcrypt.dll) for the SHA-1 and SHA-2 kinds it has, and
// libgcrypt, linked in, for the rest. The program computes none of them
// itself.

#include "DigestKind.h"

#include <cstddef>
#include <memory>
#include <string>

// One message's digest, fed in pieces of any size.
class TLibraryDigest {
public:
    // A library's kind (IsLibraryKind). Throws std::runtime_error when the system's
    // library refuses, or has no such digest (MD5 is the program's own).
    explicit TLibraryDigest(TDigestKind kind);
    ~TLibraryDigest();
    TLibraryDigest(const TLibraryDigest&) = delete;
    TLibraryDigest& operator=(const TLibraryDigest&) = delete;

    TDigestKind Kind() const { return m_kind; }
    void Update(const void* data, std::size_t size);
    // Ends the message: its digest in lowercase hex. The object then holds
    // a new, empty message.
    std::string HexFinal();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    TDigestKind m_kind;
};

// Lowercase hex of the bytes, two digits each.
std::string HexOf(const unsigned char* bytes, std::size_t size);
