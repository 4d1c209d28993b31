// Finding a digest in what the clipboard holds, and comparing it with the
// digest on show.

#include "DigestText.h"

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
    {"BsdTag", "MD5 (fox.txt) = 9e107d9d372bb6826bd81d3542a419d6", Shown, TDigestCheck::dcMatch},
    {"BsdTagNameWithParentheses", "MD5 (a (1) = b.txt) = 9e107d9d372bb6826bd81d3542a419d6", Shown,
     TDigestCheck::dcMatch},
    {"BsdTagOfAnotherLength", "SHA256 (fox.txt) = 9e107d9d372bb6826bd81d3542a419d6", nullptr, TDigestCheck::dcNone},
    {"GroupsOfEightBySpaces", "9e107d9d 372bb682 6bd81d35 42a419d6", Shown, TDigestCheck::dcMatch},
    {"GroupsOfTwoByColons", "9E:10:7D:9D:37:2B:B6:82:6B:D8:1D:35:42:A4:19:D6", Shown, TDigestCheck::dcMatch},
    {"GroupsOfUnequalSizes", "9e107d9d 372bb6826bd81d35 42a419d6", nullptr, TDigestCheck::dcNone},
    {"GroupsWithTwoSeparators", "9e107d9d  372bb682 6bd81d35 42a419d6", nullptr, TDigestCheck::dcNone},
    {"LineWhoseNameIsHex", "9e107d9d372bb6826bd81d3542a419d6 deadbeef", Shown, TDigestCheck::dcMatch},
    // Digests the window does not compute yet are found, and checked
    // against nothing.
    {"Sha1", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", nullptr, TDigestCheck::dcNone},
};

struct KindCase {
    const char* name;
    const char* text;
    TDigestKind kind;
    const char* hex;  // nullptr: none found
};

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr const char* FoxSha1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
constexpr const char* FoxSha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
constexpr const char* FoxSha512 =
    "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6";

const KindCase kindCases[] = {
    {"Sha1Alone", "2FD4E1C67A2D28FCED849EE1BB76E7391B93EB12", TDigestKind::dkSha1, FoxSha1},
    {"Sha1GnuLine", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12  fox.txt", TDigestKind::dkSha1, FoxSha1},
    {"Sha1Bsd", "SHA1 (fox.txt) = 2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", TDigestKind::dkSha1, FoxSha1},
    {"Sha256Alone", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592", TDigestKind::dkSha256,
     FoxSha256},
    {"Sha256UpperCase", "D7A8FBB307D7809469CA9ABCB0082E4F8D5651E46D3CDB762D02D0BF37C9E592", TDigestKind::dkSha256,
     FoxSha256},
    {"Sha256GnuBinaryLine", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592 *fox.txt\r\n",
     TDigestKind::dkSha256, FoxSha256},
    {"Sha256SingleSpace", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592 fox.txt",
     TDigestKind::dkSha256, FoxSha256},
    {"Sha256Bsd", "SHA256 (fox.txt) = d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592",
     TDigestKind::dkSha256, FoxSha256},
    {"Sha256GroupsOfEight", "d7a8fbb3 07d78094 69ca9abc b0082e4f 8d5651e4 6d3cdb76 2d02d0bf 37c9e592",
     TDigestKind::dkSha256, FoxSha256},
    {"Sha256GroupsOfFourByColons",
     "d7a8:fbb3:07d7:8094:69ca:9abc:b008:2e4f:8d56:51e4:6d3c:db76:2d02:d0bf:37c9:e592", TDigestKind::dkSha256,
     FoxSha256},
    {"Sha512Alone",
     "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6",
     TDigestKind::dkSha512, FoxSha512},
    {"Sha512Bsd",
     "SHA512 (fox.txt) = 07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6",
     TDigestKind::dkSha512, FoxSha512},
    {"Sha512BsdTaggedSha256",
     "SHA256 (fox.txt) = 07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6",
     TDigestKind::dkSha512, nullptr},
    {"FortyOneDigits", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb120", TDigestKind::dkSha1, nullptr},
    {"SixtyThreeDigits", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e59", TDigestKind::dkSha256,
     nullptr},
};

class DigestKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(DigestKinds, FoundByTheirLengthInEveryForm)
{
    const KindCase& c = GetParam();
    const auto found = FindDigest(c.text);
    if (c.hex) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, (TFoundDigest{c.kind, c.hex}));
    } else {
        EXPECT_FALSE(found.has_value()) << found->Hex;
    }
}

INSTANTIATE_TEST_SUITE_P(Ui, DigestKinds, ::testing::ValuesIn(kindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DigestKindNames, AreTheWindowsWords)
{
    EXPECT_STREQ(DigestKindName(TDigestKind::dkMd5), "MD5");
    EXPECT_STREQ(DigestKindName(TDigestKind::dkSha1), "SHA-1");
    EXPECT_STREQ(DigestKindName(TDigestKind::dkSha256), "SHA-256");
    EXPECT_STREQ(DigestKindName(TDigestKind::dkSha512), "SHA-512");
}

class ClipboardDigest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipboardDigest, FoundAndCompared)
{
    const ClipCase& c = GetParam();
    const auto found = FindDigest(c.text);
    if (c.found) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, (TFoundDigest{TDigestKind::dkMd5, c.found}));
    } else if (found) {
        EXPECT_NE(found->Kind, TDigestKind::dkMd5) << found->Hex;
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
