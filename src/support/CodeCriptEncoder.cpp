#include "CodeCriptEncoder.h"

#include "CodeCript.h"

#include <cstdint>

std::string EncodeString(const std::string& plain)
{
    std::string out;
    out.reserve((plain.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < plain.size(); i += 3) {
        const std::size_t n = plain.size() - i < 3 ? plain.size() - i : 3;
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t byte = k < n ? static_cast<unsigned char>(plain[i + k]) : 0u;
            bits = (bits << 8) | byte;
        }
        // 24 bits as four 6-bit values, most significant first; a short last
        // group writes only the characters that carry its bits, then pads.
        out += CodeAlphabet[(bits >> 18) & 0x3F];
        out += CodeAlphabet[(bits >> 12) & 0x3F];
        out += n > 1 ? CodeAlphabet[(bits >> 6) & 0x3F] : '=';
        out += n > 2 ? CodeAlphabet[bits & 0x3F] : '=';
    }
    return out;
}
