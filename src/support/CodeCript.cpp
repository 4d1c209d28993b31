#include "CodeCript.h"

#include <algorithm>

namespace {

constexpr bool AlphabetIsSound()
{
    if (CodeAlphabet.size() != 64)
        return false;
    for (std::size_t i = 0; i < CodeAlphabet.size(); ++i) {
        const char c = CodeAlphabet[i];
        if (c == '=' || c == '\0')
            return false;
        if (CodeAlphabet.find(c) != i)
            return false;
    }
    return true;
}
static_assert(AlphabetIsSound(), "the code alphabet needs 64 distinct characters, no '=' and no NUL");

// Position of the first occurrence of c in the alphabet, or -1.
int Value(char c)
{
    const std::size_t pos = CodeAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

// Keeps the low eight bits. The arithmetic below is signed so that a character
// outside the alphabet (-1) gives the same bytes every time; C++ division
// truncates toward zero and the remainder takes the dividend's sign, which is
// exactly the behaviour these bytes are defined by.
char LowByte(int v)
{
    return static_cast<char>(static_cast<unsigned char>(v & 0xFF));
}

} // namespace

std::string DecodeString(const std::string& encoded)
{
    // find() gives npos (the largest size) when there is no NUL.
    const std::size_t length = std::min(encoded.find('\0'), encoded.size());
    const std::size_t groups = length / 4;

    std::string result;
    result.reserve(groups * 3);
    for (std::size_t g = 0; g < groups; ++g) {
        const char* c = encoded.data() + g * 4;
        // The first two places are never padding: '=' there is looked up like
        // any other character. Padding is judged per group, so a padded group
        // in the middle does not end the text.
        const int s0 = Value(c[0]);
        const int s1 = Value(c[1]);
        const bool third = c[2] != '=';
        const bool fourth = c[3] != '=';
        const int s2 = third ? Value(c[2]) : 0;
        const int s3 = fourth ? Value(c[3]) : 0;

        result += LowByte(s0 * 4 + s1 / 16);
        if (third)
            result += LowByte((s1 % 16) * 16 + s2 / 4);
        if (fourth)
            result += LowByte((s2 % 4) * 64 + s3);
    }
    return result;
}
