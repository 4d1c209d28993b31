#pragma once
// The SHA digests that download pages publish (FIPS 180-4), from the
// system's own libraries: OpenSSL's libcrypto on Linux, CNG (bcrypt.dll) on
// Windows. The program computes none of them itself.

#include "DigestKind.h"

#include <cstddef>
#include <memory>
#include <string>

// A SHA kind's digest size in bytes: 20, 32, 64.
std::size_t ShaDigestSize(TDigestKind kind);

// One message's digest, fed in pieces of any size.
class TShaDigest {
public:
    // A SHA kind (IsShaKind). Throws std::runtime_error when the system's
    // library refuses, or has no such digest (MD5 is the program's own).
    explicit TShaDigest(TDigestKind kind);
    ~TShaDigest();
    TShaDigest(const TShaDigest&) = delete;
    TShaDigest& operator=(const TShaDigest&) = delete;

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
