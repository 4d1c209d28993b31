#pragma once
// What both MD5 block kernels read the same way: RFC 1321's shift amounts and
// the little-endian words of a block. Internal to the digest files: each
// includes it into its own anonymous namespace, so every function here is
// inlined into, or compiled with the options of, the file that uses it.

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// RFC 1321, 3.4: the per-round shift amounts.
constexpr std::uint8_t S11 = 7;
constexpr std::uint8_t S12 = 12;
constexpr std::uint8_t S13 = 17;
constexpr std::uint8_t S14 = 22;
constexpr std::uint8_t S21 = 5;
constexpr std::uint8_t S22 = 9;
constexpr std::uint8_t S23 = 14;
constexpr std::uint8_t S24 = 20;
constexpr std::uint8_t S31 = 4;
constexpr std::uint8_t S32 = 11;
constexpr std::uint8_t S33 = 16;
constexpr std::uint8_t S34 = 23;
constexpr std::uint8_t S41 = 6;
constexpr std::uint8_t S42 = 10;
constexpr std::uint8_t S43 = 15;
constexpr std::uint8_t S44 = 21;

// "a word is a 32-bit quantity ... low-order byte first" (RFC 1321, 2).
// Assembled from bytes rather than read through a cast, so the load is
// defined on any host; on a little-endian host the compiler makes it one
// plain load.
inline std::uint32_t LoadLE32(const std::uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    } else {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
            | std::uint32_t(p[3]) << 24;
    }
}

// The 16 little-endian words of a block, read on demand.
struct BlockWords {
    const std::uint8_t (&block)[64];
    std::uint32_t operator[](int k) const { return LoadLE32(&block[4 * k]); }
};

} // namespace
