// What every system's SHA digests share: their sizes and the hex.

#include "ShaDigest.h"

std::size_t ShaDigestSize(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        // MD5 is no SHA kind, so it shares the 0 below with values outside the enumeration.
        break;
    case TDigestKind::dkSha1:
        return 20;
    case TDigestKind::dkSha256:
        return 32;
    case TDigestKind::dkSha512:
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
        // High half first: 0x3A gives digits[3], then digits[10], so "3a".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
