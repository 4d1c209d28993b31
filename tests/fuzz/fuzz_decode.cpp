// libFuzzer target: arbitrary bytes through DecodeString, under
// AddressSanitizer and UndefinedBehaviorSanitizer (any out-of-bounds read or
// undefined arithmetic ends the run), with these checks on every input:
// - size: each full group of four characters before the first NUL gives one
//   to three bytes, and nothing else gives any;
// - the rules, group by group, against a plain model written here from the
//   decoding rules (lookup table, '=' judged per group, signed arithmetic);
// - the round trip: the stored form EncodeString writes for the input, which
//   may hold any bytes at all (NUL included), decodes to exactly the input.

#include "CodeCript.h"
#include "CodeCriptEncoder.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_decode: %s\n", what);
        std::abort();
    }
}

// value(c): the position of c in the alphabet, or -1.
std::array<int, 256> ValueTable()
{
    std::array<int, 256> table{};
    table.fill(-1);
    for (int i = static_cast<int>(CodeAlphabet.size()) - 1; i >= 0; --i)
        table[static_cast<unsigned char>(CodeAlphabet[static_cast<std::size_t>(i)])] = i;
    return table;
}

std::string ModelDecode(const std::string& text)
{
    static const std::array<int, 256> value = ValueTable();
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0')
        ++length;
    std::string out;
    for (std::size_t at = 0; at + 4 <= length; at += 4) {
        const auto v = [&](std::size_t k) { return value[static_cast<unsigned char>(text[at + k])]; };
        const bool second = text[at + 2] != '=';
        const bool third = text[at + 3] != '=';
        const int s0 = v(0);
        const int s1 = v(1);
        const int s2 = second ? v(2) : 0;
        const int s3 = third ? v(3) : 0;
        // Low eight bits of a signed value, as two's complement gives them.
        const auto byte = [](int x) { return static_cast<char>(static_cast<std::uint8_t>(static_cast<unsigned>(x))); };
        out.push_back(byte(s0 * 4 + s1 / 16));
        if (second)
            out.push_back(byte((s1 % 16) * 16 + s2 / 4));
        if (third)
            out.push_back(byte((s2 % 4) * 64 + s3));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::string decoded = DecodeString(input);
    const std::size_t nul = input.find('\0');
    const std::size_t groups = (nul == std::string::npos ? size : nul) / 4;
    Check(decoded.size() <= 3 * groups, "more than three bytes per group of four");
    Check(decoded.size() >= groups, "a group of four gave no byte");
    Check(decoded == ModelDecode(input), "decoded bytes differ from the decoding rules");

    const std::string encoded = EncodeString(input);
    Check(encoded.size() == (size + 2) / 3 * 4, "stored form of the wrong length");
    Check(DecodeString(encoded) == input, "the stored form does not decode to the input");
    return 0;
}
