#pragma once
// The bytes of a test file system's file: the same in the file system and in
// the test that computes the expected digest.

#include <cstdint>
#include <string>

inline unsigned char TestFsByte(std::uint32_t seed, std::uint64_t at)
{
    std::uint64_t x = (at >> 3) * 0x9E3779B97F4A7C15ULL + seed * 0xD1B54A32D192ED03ULL + 1;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 32;
    return static_cast<unsigned char>(x >> (8 * (at & 7)));
}

inline std::string TestFsContent(std::uint32_t seed, std::uint64_t length)
{
    std::string bytes(length, '\0');
    for (std::uint64_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(TestFsByte(seed, i));
    return bytes;
}
