// Finding the digest in what someone copied, in the forms pages and tools
// print it, and comparing it with the file's digests.

#include "DigestText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs the digest finder, the label and length helpers and the matcher over tables of expected
// results. A found digest is a list of the kinds it may be plus its hex, and matching weighs that
// pair against the computed digests. The rows share these constants and the kind lists after them.
// Vectors are compared element by element, so the order within a list is part of what is expected.
constexpr const char* FoxMd5 = "9e107d9d372bb6826bd81d3542a419d6";
constexpr const char* FoxSha1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
constexpr const char* FoxSha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
constexpr const char* FoxSha512 =
    "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6";

using K = TDigestKind;
// Length settles these lists: 32 and 40 digits point to one kind each, 64 fit two kinds and 128
// fit three.
const std::vector<TDigestKind> Md5Kinds{K::dkMd5};
const std::vector<TDigestKind> Sha1Kinds{K::dkSha1};
const std::vector<TDigestKind> Any256{K::dkSha256, K::dkSha3_256};
const std::vector<TDigestKind> Any512{K::dkSha512, K::dkSha3_512, K::dkBlake2b};

// Starts from a std::string so that each + joins text instead of adding pointers; parts not given
// are empty.
std::string s(const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    return std::string(a) + b + c + d;
}

struct FindCase {
    const char* name;
    std::string text;
    std::vector<TDigestKind> kinds;  // empty: no digest found
    // Lower case and without separators, whatever the text looked like; null when kinds is empty,
    // as the test returns before reading it.
    const char* hex;
};

// GoogleTest finds this through the struct's namespace and shows the name in messages instead of
// the struct's raw bytes.
void PrintTo(const FindCase& c, std::ostream* out)
{
    *out << c.name;
}

// A label narrows the kinds only when its length fits: 64 digits after "SHA-256: " give one kind,
// but after "SHA1: ", which calls for 40, both of Any256. Groups must be of equal size: eight
// groups of eight make 64 digits, while 8, 16 and 8 are refused although they add up to 32. In
// prose the words around decide: 40 digits between "Merge" and "into main" are passed over, after
// "hash: " they are SHA-1.
const FindCase findCases[] = {
    {"md5_alone", FoxMd5, Md5Kinds, FoxMd5},
    {"upper_case", "9E107D9D372BB6826BD81D3542A419D6", Md5Kinds, FoxMd5},
    {"spaces_and_line_ends_around", s(" \t\r\n", FoxMd5, "\r\n "), Md5Kinds, FoxMd5},
    {"sha1_by_length", FoxSha1, Sha1Kinds, FoxSha1},
    // A length that more kinds share says every one of them.
    {"64_digits_are_sha256_or_sha3", FoxSha256, Any256, FoxSha256},
    {"128_digits_are_sha512_sha3_or_blake2b", FoxSha512, Any512, FoxSha512},
    {"sha224_by_length", std::string(56, 'a'), {K::dkSha224}, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    // Groups, as pages print long digests.
    {"groups_of_eight", "d7a8fbb3 07d78094 69ca9abc b0082e4f 8d5651e4 6d3cdb76 2d02d0bf 37c9e592", Any256, FoxSha256},
    {"pairs_by_colons", "9E:10:7D:9D:37:2B:B6:82:6B:D8:1D:35:42:A4:19:D6", Md5Kinds, FoxMd5},
    // What pages and web forms put around a digest.
    {"no_break_spaces", s("\xC2\xA0", FoxSha256, "\xC2\xA0"), Any256, FoxSha256},
    {"zero_width_spaces", s("\xE2\x80\x8B", FoxSha256, "\xE2\x80\x8B\xEF\xBB\xBF"), Any256, FoxSha256},
    // A label says the kind.
    {"label_and_colon", s("SHA256: ", FoxSha256), {K::dkSha256}, FoxSha256},
    {"hyphened_label", s("SHA-256: ", FoxSha256), {K::dkSha256}, FoxSha256},
    {"docker_digest", s("sha256:", FoxSha256), {K::dkSha256}, FoxSha256},
    {"sha3_label", s("SHA3-256: ", FoxSha256), {K::dkSha3_256}, FoxSha256},
    {"blake2b_label", s("BLAKE2b-512 checksum: ", FoxSha512), {K::dkBlake2b}, FoxSha512},
    {"json_field", s("  \"sha256\": \"", FoxSha256, "\",\n"), {K::dkSha256}, FoxSha256},
    {"in_a_sentence", s("The SHA-256 checksum of the installer is ", FoxSha256, "."), {K::dkSha256}, FoxSha256},
    {"table_row", s("fox.iso\t1.2 GB\t", FoxSha256, "\n"), Any256, FoxSha256},
    {"md5_label", s("MD5: ", FoxMd5), Md5Kinds, FoxMd5},
    // A label of another length than the digest's says nothing of it.
    {"label_of_another_length", s("SHA1: ", FoxSha256), Any256, FoxSha256},
    {"the_same_digest_twice", s(FoxMd5, " (", FoxMd5, ")"), Md5Kinds, FoxMd5},
    // Which of two the person meant is not known.
    {"two_digests", s(FoxMd5, " ", "d41d8cd98f00b204e9800998ecf8427e"), {}, nullptr},
    {"labels_of_two_kinds", s("SHA-256 or SHA3-256: ", FoxSha256), Any256, FoxSha256},
    {"empty", "", {}, nullptr},
    {"only_spaces", " \r\n\t", {}, nullptr},
    {"plain_text", "left from before", {}, nullptr},
    {"thirty_one_digits", "9e107d9d372bb6826bd81d3542a419d", {}, nullptr},
    {"thirty_three_digits", "9e107d9d372bb6826bd81d3542a419d66", {}, nullptr},
    {"not_hex", "9e107d9d372bb6826bd81d3542a419dg", {}, nullptr},
    {"glued_to_a_name", s(FoxMd5, "fox.txt"), {}, nullptr},
    {"groups_of_unequal_sizes", "9e107d9d 372bb6826bd81d35 42a419d6", {}, nullptr},
    {"a_crc", "CRC32: 414fa339", {}, nullptr},
    // Hex digits in prose that speaks of no digest: a commit, an id.
    {"a_commit_in_a_message", s("Merge ", FoxSha1, " into main"), {}, nullptr},
    {"an_id_in_a_sentence", s("Your order ", FoxMd5, " has shipped."), {}, nullptr},
    {"hash_spoken_of", s("hash: ", FoxSha1), Sha1Kinds, FoxSha1},
};

class FoundDigest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FoundDigest, InTheFormsPagesAndToolsPrint)
{
    const FindCase& c = GetParam();
    const auto found = FindDigest(c.text);
    if (c.kinds.empty()) {
        // The message is evaluated only when the expectation fails, that is when found holds a
        // value, so reading Hex there is valid.
        EXPECT_FALSE(found.has_value()) << found->Hex;
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Kinds, c.kinds);
    EXPECT_EQ(found->Hex, c.hex);
}

INSTANTIATE_TEST_SUITE_P(Support, FoundDigest, ::testing::ValuesIn(findCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DigestKinds, TheirNamesAndSizes)
{
    const std::vector<std::pair<TDigestKind, std::string>> named = {
        {K::dkMd5, "MD5"},           {K::dkSha1, "SHA-1"},         {K::dkSha224, "SHA-224"},
        {K::dkSha256, "SHA-256"},    {K::dkSha384, "SHA-384"},     {K::dkSha512, "SHA-512"},
        {K::dkSha3_256, "SHA3-256"}, {K::dkSha3_512, "SHA3-512"}, {K::dkBlake2b, "BLAKE2b"},
    };
    // A kind added to AllDigestKinds without a row above stops the test here.
    ASSERT_EQ(named.size(), AllDigestKinds.size());
    for (const auto& [kind, name] : named) {
        EXPECT_EQ(DigestKindName(kind), name);
        // Every kind's own name is a label of it.
        EXPECT_EQ(DigestKindOfLabel(name), kind) << name;
        // And its digests, by length, may be it.
        const auto kinds = KindsOfLength(2 * DigestSize(kind));
        // DigestSize counts bytes and KindsOfLength hex digits, hence the doubling: the 32 bytes
        // of SHA-256 are looked up as 64. The list is searched, not compared whole, because
        // SHA3-256 shares that length.
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << name;
    }
    EXPECT_TRUE(KindsOfLength(8).empty());  // a CRC32
}

TEST(DigestKinds, LabelsAsToolsWriteThem)
{
    // Case and separator (hyphen, underscore or none) make no difference in these rows. A size in
    // the label has to fit the kind, so BLAKE2b-256 is refused though BLAKE2b-512 is accepted, and
    // SHA alone names no kind.
    const std::vector<std::pair<const char*, std::optional<TDigestKind>>> labels = {
        {"SHA2-256", K::dkSha256},   {"sha256", K::dkSha256},    {"SHA256", K::dkSha256},
        {"SHA3_512", K::dkSha3_512}, {"BLAKE2B-512", K::dkBlake2b}, {"BLAKE2b512", K::dkBlake2b},
        {"b2", K::dkBlake2b},        {"SHA1", K::dkSha1},        {"sha-384", K::dkSha384},
        {"CRC32", std::nullopt},     {"BLAKE2b-256", std::nullopt}, {"SHA", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [label, kind] : labels)
        EXPECT_EQ(DigestKindOfLabel(label), kind) << label;
}

TEST(DigestOfAWord, OfAKindItMustHaveItsLength)
{
    // With a kind given, the word must have its length: 64 digits pass for SHA-256 and fail for
    // SHA-512, which takes 128. Without one, the length picks the kinds, so 32 digits give MD5.
    EXPECT_EQ(DigestOfWord(FoxSha256, K::dkSha256), (TFoundDigest{{K::dkSha256}, FoxSha256}));
    EXPECT_FALSE(DigestOfWord(FoxSha256, K::dkSha512));
    EXPECT_EQ(DigestOfWord("9E107D9D372BB6826BD81D3542A419D6"), (TFoundDigest{Md5Kinds, FoxMd5}));
}

// ---- Comparing ------------------------------------------------------------

struct MatchCase {
    const char* name;
    TFoundDigest found;
    TDigests computed;
    TDigestCheck check;
    std::vector<TDigestKind> kinds;  // the one that matched, or those tried
    // Possible kinds without a usable computed digest; they are listed even after a match, since
    // one kind can match while others were not computed.
    std::vector<TDigestKind> missing;
};

void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string Zero512(128, '0');

// With three possible kinds, one that differs settles nothing: when only SHA-512 is computed and
// differs, the result is dcNone with the other two missing. dcMismatch needs all three computed
// and different, while a single equal one is enough for dcMatch, as with BLAKE2b alone.
const MatchCase matchCases[] = {
    {"match", {Md5Kinds, FoxMd5}, {{K::dkMd5, FoxMd5}}, TDigestCheck::dcMatch, Md5Kinds, {}},
    {"match_in_either_case", {Md5Kinds, FoxMd5}, {{K::dkMd5, "9E107D9D372BB6826BD81D3542A419D6"}},
     TDigestCheck::dcMatch, Md5Kinds, {}},
    {"mismatch", {Md5Kinds, "d41d8cd98f00b204e9800998ecf8427e"}, {{K::dkMd5, FoxMd5}}, TDigestCheck::dcMismatch,
     Md5Kinds, {}},
    {"not_computed", {{K::dkSha256}, FoxSha256}, {{K::dkMd5, FoxMd5}}, TDigestCheck::dcNone, {}, {K::dkSha256}},
    // A kind the library failed to compute is not computed.
    {"computed_empty", {{K::dkSha256}, FoxSha256}, {{K::dkSha256, ""}}, TDigestCheck::dcNone, {}, {K::dkSha256}},
    {"any_kind_of_the_length_matches", {Any512, FoxSha512}, {{K::dkBlake2b, FoxSha512}}, TDigestCheck::dcMatch,
     {K::dkBlake2b}, {K::dkSha512, K::dkSha3_512}},
    {"a_mismatch_needs_every_kind", {Any512, FoxSha512}, {{K::dkSha512, Zero512}}, TDigestCheck::dcNone, {},
     {K::dkSha3_512, K::dkBlake2b}},
    {"every_kind_tried", {Any512, FoxSha512}, {{K::dkSha512, Zero512}, {K::dkSha3_512, Zero512}, {K::dkBlake2b, Zero512}},
     TDigestCheck::dcMismatch, Any512, {}},
};

class MatchedDigest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchedDigest, AgainstTheComputedOnes)
{
    const MatchCase& c = GetParam();
    const TDigestMatch match = MatchDigest(c.found, c.computed);
    EXPECT_EQ(match.Check, c.check);
    EXPECT_EQ(match.Kinds, c.kinds);
    EXPECT_EQ(MissingKinds(c.found, c.computed), c.missing);
}

INSTANTIATE_TEST_SUITE_P(Support, MatchedDigest, ::testing::ValuesIn(matchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
