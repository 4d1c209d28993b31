#pragma once
// The kinds of digest the program knows: the MD5 it computes itself (RFC
// 1321), and the SHA digests download pages publish (FIPS 180-4), which the
// system's libraries compute. One type for all of them, from the reading of
// a checksum file to the library's algorithm.

#include <cstddef>
#include <map>
#include <string>

enum class TDigestKind { dkMd5, dkSha1, dkSha256, dkSha512 };

// Digests of one file by kind, each in lowercase hex.
using TDigests = std::map<TDigestKind, std::string>;

// Its name as the windows say it: "MD5", "SHA-1", "SHA-256", "SHA-512".
constexpr const char* DigestKindName(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        return "MD5";
    case TDigestKind::dkSha1:
        return "SHA-1";
    case TDigestKind::dkSha256:
        return "SHA-256";
    case TDigestKind::dkSha512:
        return "SHA-512";
    }
    return "";
}

// Whether the system's library computes it (every kind but MD5).
constexpr bool IsShaKind(TDigestKind kind)
{
    return kind != TDigestKind::dkMd5;
}
