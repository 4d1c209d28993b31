#pragma once
// The kinds of digest the program knows: the MD5 it computes itself (RFC
// 1321), and the digests download pages publish besides it, which the
// system's libraries compute: SHA-1 and SHA-2 (FIPS 180-4), SHA-3 (FIPS
// 202), BLAKE2b-512 (RFC 7693). One type for all of them, from the reading
// of a checksum file to the library's algorithm.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

enum class TDigestKind { dkMd5, dkSha1, dkSha224, dkSha256, dkSha384, dkSha512, dkSha3_256, dkSha3_512, dkBlake2b };

// Every kind, in the order a person expects them listed.
inline constexpr std::array<TDigestKind, 9> AllDigestKinds = {
    TDigestKind::dkMd5,    TDigestKind::dkSha1,     TDigestKind::dkSha224,     TDigestKind::dkSha256, TDigestKind::dkSha384,
    TDigestKind::dkSha512, TDigestKind::dkSha3_256, TDigestKind::dkSha3_512, TDigestKind::dkBlake2b,
};

// Digests of one file by kind, each in lowercase hex.
using TDigests = std::map<TDigestKind, std::string>;

// Its name as the windows say it: "MD5", "SHA-1", "SHA-256", "SHA3-256",
// "BLAKE2b", ...
constexpr const char* DigestKindName(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        return "MD5";
    case TDigestKind::dkSha1:
        return "SHA-1";
    case TDigestKind::dkSha224:
        return "SHA-224";
    case TDigestKind::dkSha256:
        return "SHA-256";
    case TDigestKind::dkSha384:
        return "SHA-384";
    case TDigestKind::dkSha512:
        return "SHA-512";
    case TDigestKind::dkSha3_256:
        return "SHA3-256";
    case TDigestKind::dkSha3_512:
        return "SHA3-512";
    case TDigestKind::dkBlake2b:
        return "BLAKE2b";
    }
    return "";
}

// Its size in bytes: half the hex digits a page prints.
constexpr std::size_t DigestSize(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        return 16;
    case TDigestKind::dkSha1:
        return 20;
    case TDigestKind::dkSha224:
        return 28;
    case TDigestKind::dkSha256:
    case TDigestKind::dkSha3_256:
        return 32;
    case TDigestKind::dkSha384:
        return 48;
    case TDigestKind::dkSha512:
    case TDigestKind::dkSha3_512:
    case TDigestKind::dkBlake2b:
        return 64;
    }
    return 0;
}

// Whether the system's library computes it (every kind but MD5).
constexpr bool IsLibraryKind(TDigestKind kind)
{
    return kind != TDigestKind::dkMd5;
}

// The kinds a digest of so many hex digits may be, when nothing else says
// which: the likeliest first (SHA-2 before SHA-3 and BLAKE2b). None for a
// length no kind has.
inline std::vector<TDigestKind> KindsOfLength(std::size_t hexDigits)
{
    std::vector<TDigestKind> kinds;
    for (const TDigestKind kind : AllDigestKinds)
        if (2 * DigestSize(kind) == hexDigits)
            kinds.push_back(kind);
    return kinds;
}
