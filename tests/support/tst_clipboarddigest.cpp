// Finding a digest in what the clipboard holds, and comparing it with the
// digest on show.

#include "ClipboardDigest.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr const char* Shown = "9e107d9d372bb6826bd81d3542a419d6";

struct ClipCase {
    const char* name;
    const char* text;
    const char* found;  // nullptr: no digest in the text
    TDigestCheck check; // against Shown
};

void PrintTo(const ClipCase& c, std::ostream* out)
{
    *out << c.name;
}

const ClipCase clipCases[] = {
    {"Alone", "9e107d9d372bb6826bd81d3542a419d6", Shown, TDigestCheck::dcMatch},
    {"UpperCase", "9E107D9D372BB6826BD81D3542A419D6", Shown, TDigestCheck::dcMatch},
    {"MixedCase", "9e107D9D372bb6826BD81d3542A419d6", Shown, TDigestCheck::dcMatch},
    {"SpacesAndLineEndsAround", " \t\r\n9e107d9d372bb6826bd81d3542a419d6\r\n ", Shown, TDigestCheck::dcMatch},
    {"Md5sumTextLine", "9e107d9d372bb6826bd81d3542a419d6  fox.txt\n", Shown, TDigestCheck::dcMatch},
    {"Md5sumBinaryLine", "9e107d9d372bb6826bd81d3542a419d6 *fox.txt", Shown, TDigestCheck::dcMatch},
    {"Md5sumEscapedName", "\\9e107d9d372bb6826bd81d3542a419d6  a\\nb.txt", Shown, TDigestCheck::dcMatch},
    {"FirstLineOfAChecksumFile",
     "9e107d9d372bb6826bd81d3542a419d6  fox.txt\r\nd41d8cd98f00b204e9800998ecf8427e  empty\r\n", Shown,
     TDigestCheck::dcMatch},
    {"Mismatch", "d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e", TDigestCheck::dcMismatch},
    {"MismatchInAnMd5sumLine", "d41d8cd98f00b204e9800998ecf8427e  empty", "d41d8cd98f00b204e9800998ecf8427e",
     TDigestCheck::dcMismatch},
    {"OneDigitOff", "9e107d9d372bb6826bd81d3542a419d7", "9e107d9d372bb6826bd81d3542a419d7", TDigestCheck::dcMismatch},
    {"Empty", "", nullptr, TDigestCheck::dcNone},
    {"OnlySpaces", " \r\n\t", nullptr, TDigestCheck::dcNone},
    {"PlainText", "left from before", nullptr, TDigestCheck::dcNone},
    {"ThirtyOneDigits", "9e107d9d372bb6826bd81d3542a419d", nullptr, TDigestCheck::dcNone},
    {"ThirtyThreeDigits", "9e107d9d372bb6826bd81d3542a419d66", nullptr, TDigestCheck::dcNone},
    {"NotHex", "9e107d9d372bb6826bd81d3542a419dg", nullptr, TDigestCheck::dcNone},
    {"GluedToAName", "9e107d9d372bb6826bd81d3542a419d6fox.txt", nullptr, TDigestCheck::dcNone},
    {"SecondWord", "MD5: 9e107d9d372bb6826bd81d3542a419d6", nullptr, TDigestCheck::dcNone},
    {"SecondLine", "fox.txt\n9e107d9d372bb6826bd81d3542a419d6", nullptr, TDigestCheck::dcNone},
    {"Sha1", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", nullptr, TDigestCheck::dcNone},
};

class ClipboardDigest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipboardDigest, FoundAndCompared)
{
    const ClipCase& c = GetParam();
    const auto found = FindDigest(c.text);
    if (c.found) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, c.found);
    } else {
        EXPECT_FALSE(found.has_value()) << *found;
    }
    EXPECT_EQ(CheckDigest(Shown, c.text), c.check);
    // The digest on show may come in either case too.
    EXPECT_EQ(CheckDigest("9E107D9D372BB6826BD81D3542A419D6", c.text), c.check);
}

INSTANTIATE_TEST_SUITE_P(Ui, ClipboardDigest, ::testing::ValuesIn(clipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardDigestShown, NoDigestOnShowMatchesNothing)
{
    // A failure's reason or an empty label is no digest: never a match.
    EXPECT_EQ(CheckDigest("", Shown), TDigestCheck::dcMismatch);
    EXPECT_EQ(CheckDigest("файл не найден", Shown), TDigestCheck::dcMismatch);
}

}  // namespace
