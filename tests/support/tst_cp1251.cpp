// Windows-1251 to UTF-8: every byte against iconv, and a few letters whose
// codes are well known.

#include "Cp1251.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace {

std::optional<std::string> iconvConvert(const std::string& in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// The number of characters in UTF-8 text: every byte but the continuation bytes.
std::size_t characters(const std::string& utf8)
{
    std::size_t count = 0;
    for (const char ch : utf8)
        count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return count;
}

}  // namespace

TEST(Cp1251, EveryByteAgreesWithIconv)
{
    ASSERT_TRUE(iconvConvert("A", "UTF-8", "CP1251")) << "iconv lacks CP1251 (glibc's gconv modules)";
    std::set<std::string> seen;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const std::string ours = FromCp1251(byte);
        ASSERT_EQ(characters(ours), 1u);
        seen.insert(ours);
        const auto reference = iconvConvert(byte, "UTF-8", "CP1251");
        if (b == 0x98) {
            // Unassigned in Windows-1251; iconv refuses it, Windows passes it
            // through as U+0098, and so do we.
            EXPECT_FALSE(reference);
            EXPECT_EQ(ours, "\xC2\x98");
            continue;
        }
        ASSERT_TRUE(reference) << "iconv failed on the byte";
        EXPECT_EQ(ours, *reference);
        // And back: iconv takes our character to the same byte.
        EXPECT_EQ(iconvConvert(ours, "CP1251", "UTF-8"), std::optional<std::string>(byte));
    }
    EXPECT_EQ(seen.size(), 256u);  // no two bytes give the same character
}

struct KnownLetter {
    int byte;
    const char* letter;  // UTF-8
};

class Cp1251Letters : public ::testing::TestWithParam<KnownLetter> {};

TEST_P(Cp1251Letters, Known)
{
    const KnownLetter& known = GetParam();
    EXPECT_EQ(FromCp1251(std::string(1, static_cast<char>(known.byte))), known.letter);
}

INSTANTIATE_TEST_SUITE_P(Letters, Cp1251Letters,
                         ::testing::Values(KnownLetter{0xC0, "А"}, KnownLetter{0xFF, "я"},
                                           KnownLetter{0xA8, "Ё"}, KnownLetter{0xB8, "ё"},
                                           KnownLetter{0xB9, "№"}, KnownLetter{0xA9, "©"},
                                           KnownLetter{0x88, "€"}, KnownLetter{0x7A, "z"}),
                         [](const ::testing::TestParamInfo<KnownLetter>& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "x%02X", info.param.byte);
                             return std::string(name);
                         });

TEST(Cp1251, KeepsEveryByteOfAText)
{
    // "МД5", a zero byte, "файл"
    const std::string text("\xCC\xC4" "5" "\0" "\xF4\xE0\xE9\xEB", 8);
    EXPECT_EQ(FromCp1251(text), std::string("МД5") + std::string(1, '\0') + std::string("файл"));
}
