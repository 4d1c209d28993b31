#pragma once
// The SHA digests that download pages publish (FIPS 180-4), from the
// system's own libraries: OpenSSL's libcrypto on Linux, CNG (bcrypt.dll) on
// Windows. The program computes none of them itself.

#include <cstddef>
#include <memory>
#include <string>

enum class TShaAlgorithm { saSha1, saSha256, saSha512 };

// Its name as the windows say it: "SHA-1", "SHA-256", "SHA-512".
const char* ShaAlgorithmName(TShaAlgorithm algorithm);
// Its digest's size in bytes: 20, 32, 64.
std::size_t ShaDigestSize(TShaAlgorithm algorithm);

// One message's digest, fed in pieces of any size.
class TShaDigest {
public:
    // Throws std::runtime_error when the system's library refuses.
    explicit TShaDigest(TShaAlgorithm algorithm);
    ~TShaDigest();
    TShaDigest(const TShaDigest&) = delete;
    TShaDigest& operator=(const TShaDigest&) = delete;

    TShaAlgorithm Algorithm() const { return m_algorithm; }
    void Update(const void* data, std::size_t size);
    // Ends the message: its digest in lowercase hex. The object then holds
    // a new, empty message.
    std::string HexFinal();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    TShaAlgorithm m_algorithm;
};

// Lowercase hex of the bytes, two digits each.
std::string HexOf(const unsigned char* bytes, std::size_t size);
