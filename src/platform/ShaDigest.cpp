// What every system's SHA digests share: their names, sizes and the hex.

#include "ShaDigest.h"

const char* ShaAlgorithmName(TShaAlgorithm algorithm)
{
    switch (algorithm) {
    case TShaAlgorithm::saSha1:
        return "SHA-1";
    case TShaAlgorithm::saSha256:
        return "SHA-256";
    case TShaAlgorithm::saSha512:
        return "SHA-512";
    }
    return "";
}

std::size_t ShaDigestSize(TShaAlgorithm algorithm)
{
    switch (algorithm) {
    case TShaAlgorithm::saSha1:
        return 20;
    case TShaAlgorithm::saSha256:
        return 32;
    case TShaAlgorithm::saSha512:
        return 64;
    }
    return 0;
}

std::string HexOf(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
