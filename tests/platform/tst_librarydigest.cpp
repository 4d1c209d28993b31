// The digests from the libraries: the standards' examples (FIPS 180, FIPS
// 202, RFC 7693), every
// short length and large inputs fed in any pieces against an independent
// implementation (ReferenceDigest.h), and a digest that goes on with the next
// message once one has ended.

#include "ReferenceDigest.h"
#include "LibraryDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The kinds that every EachAlgorithm test runs over. A new kind is tested there only once it is
// listed here, and it then needs an entry in the map of known names and sizes too. MD5 stays out,
// as TLibraryDigest throws when it is built for it.
constexpr TDigestKind all[] = {TDigestKind::dkSha1,     TDigestKind::dkSha224,   TDigestKind::dkSha256,
                               TDigestKind::dkSha384,   TDigestKind::dkSha512,   TDigestKind::dkSha3_256,
                               TDigestKind::dkSha3_512, TDigestKind::dkBlake2b};

// Feeds the whole message in a single Update, so an empty message also tests an Update of size 0.
std::string digestOf(TDigestKind kind, const std::string& message)
{
    TLibraryDigest digest(kind);
    digest.Update(message.data(), message.size());
    return digest.HexFinal();
}

// The C++ standard fixes the sequence of mt19937, so the same size and seed give the same bytes on
// every platform and a failure can be repeated. The cast keeps the low eight bits of each draw, so
// zero bytes and bytes above 127 occur as well.
std::string bytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    return text;
}

struct Example {
    const char* name;
    TDigestKind kind;
    std::string message;
    // Lower-case hex, compared character by character with what HexFinal returns.
    const char* digest;
};

// 56 bytes: with the padding byte and the 8-byte length that makes 65, one more than a 64-byte
// block holds, so the padding spills into a second block. These strings must stay above the
// examples, which copy them during initialization in the order of definition.
const std::string TwoBlocks256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same for 128-byte blocks: 112 bytes, a padding byte and a 16-byte length make 129.
const std::string TwoBlocks512 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
// Exactly 15625 blocks of 64 bytes, so SHA-1 and SHA-256 end with a block of nothing but padding;
// with blocks of 128 bytes, half a block is left over.
const std::string MillionA(1000000, 'a');

// The examples of FIPS 180's companion documents, and the empty message.
const Example examples[] = {
    {"Sha1Empty", TDigestKind::dkSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"Sha1Abc", TDigestKind::dkSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"Sha1TwoBlocks", TDigestKind::dkSha1, TwoBlocks256, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"Sha1MillionA", TDigestKind::dkSha1, MillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"Sha256Empty", TDigestKind::dkSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Sha256Abc", TDigestKind::dkSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"Sha256TwoBlocks", TDigestKind::dkSha256, TwoBlocks256,
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"Sha256MillionA", TDigestKind::dkSha256, MillionA,
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"Sha512Empty", TDigestKind::dkSha512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {"Sha512Abc", TDigestKind::dkSha512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"Sha512TwoBlocks", TDigestKind::dkSha512, TwoBlocks512,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {"Sha512MillionA", TDigestKind::dkSha512, MillionA,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    {"Sha224Abc", TDigestKind::dkSha224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"Sha224TwoBlocks", TDigestKind::dkSha224, TwoBlocks256, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {"Sha384Abc", TDigestKind::dkSha384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"Sha384TwoBlocks", TDigestKind::dkSha384, TwoBlocks512,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    // FIPS 202's examples.
    {"Sha3_256Empty", TDigestKind::dkSha3_256, "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {"Sha3_256Abc", TDigestKind::dkSha3_256, "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {"Sha3_512Abc", TDigestKind::dkSha3_512, "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    // RFC 7693's example.
    {"Blake2bAbc", TDigestKind::dkBlake2b, "abc",
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
};

class FipsExamples : public ::testing::TestWithParam<Example> {};

TEST_P(FipsExamples, GiveThePublishedDigest)
{
    const Example& e = GetParam();
    EXPECT_EQ(digestOf(e.kind, e.message), e.digest);
    // The reference is held to the published values too, because the tests below trust it for
    // messages that have no published digest.
    EXPECT_EQ(ReferenceDigest(e.kind, e.message), e.digest);
}

// The example's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sha, FipsExamples, ::testing::ValuesIn(examples),
                         [](const ::testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

class EachAlgorithm : public ::testing::TestWithParam<TDigestKind> {};

TEST_P(EachAlgorithm, NamesItsDigestAndItsSize)
{
    const std::string name = DigestKindName(GetParam());
    const std::size_t size = DigestSize(GetParam());
    // The size counts raw bytes and each takes two hex digits: SHA-1's 20 bytes give 40
    // characters.
    EXPECT_EQ(digestOf(GetParam(), "x").size(), 2 * size);
    const std::map<TDigestKind, std::pair<std::string, std::size_t>> known = {
        {TDigestKind::dkSha1, {"SHA-1", 20}},         {TDigestKind::dkSha224, {"SHA-224", 28}},
        {TDigestKind::dkSha256, {"SHA-256", 32}},     {TDigestKind::dkSha384, {"SHA-384", 48}},
        {TDigestKind::dkSha512, {"SHA-512", 64}},     {TDigestKind::dkSha3_256, {"SHA3-256", 32}},
        {TDigestKind::dkSha3_512, {"SHA3-512", 64}}, {TDigestKind::dkBlake2b, {"BLAKE2b", 64}}};
    // A kind missing from the map makes at() throw, which fails the test instead of skipping the
    // kind.
    EXPECT_EQ(known.at(GetParam()), std::make_pair(name, size));
    EXPECT_TRUE(IsLibraryKind(GetParam()));
}

// MD5 is the program's own: the system's library is never asked for it.
TEST(Sha, MD5IsNoneOfTheSystemsDigests)
{
    EXPECT_FALSE(IsLibraryKind(TDigestKind::dkMd5));
    EXPECT_THROW(TLibraryDigest{TDigestKind::dkMd5}, std::runtime_error);
}

// Every length across the block and padding boundaries (64 and 128 bytes,
// and the 56 and 112 where the length no longer fits).
TEST_P(EachAlgorithm, EveryShortLengthAgreesWithTheReference)
{
    // 300 bytes are enough to cross a 128-byte block twice and a 64-byte one four times. The loop
    // includes both ends, so it tries 301 lengths, the empty message among them.
    const std::string data = bytes(300, 7);
    for (std::size_t length = 0; length <= data.size(); ++length)
        ASSERT_EQ(digestOf(GetParam(), data.substr(0, length)), ReferenceDigest(GetParam(), data.data(), length))
            << length;
}

TEST_P(EachAlgorithm, AnySplitIntoPiecesGivesTheSameDigest)
{
    const std::string data = bytes(1 << 20, 11);
    const std::string wanted = ReferenceDigest(GetParam(), data);
    // Made once, outside the rounds, so that each round cuts the data differently while the whole
    // run stays repeatable.
    std::mt19937 random(3);
    for (int round = 0; round < 4; ++round) {
        TLibraryDigest digest(GetParam());
        std::size_t at = 0;
        while (at < data.size()) {
            // Pieces from nothing to a few blocks, and now and then a large one.
            std::size_t piece = random() % 300;
            // About one piece in sixteen is drawn anew from up to 99999 bytes, so that large
            // inputs meet whatever part of a block earlier pieces left behind.
            if (random() % 16 == 0)
                piece = random() % 100000;
            // Cuts the last piece to what remains, so that the loop ends exactly at the end of the
            // data. A piece of 0 bytes is still passed to Update and only leads to another draw.
            piece = std::min(piece, data.size() - at);
            digest.Update(data.data() + at, piece);
            at += piece;
        }
        ASSERT_EQ(digest.HexFinal(), wanted) << round;
    }
}

TEST_P(EachAlgorithm, AnEndedMessageIsFollowedByAFreshOne)
{
    TLibraryDigest digest(GetParam());
    digest.Update("first message", 13);
    EXPECT_EQ(digest.HexFinal(), ReferenceDigest(GetParam(), std::string("first message")));
    // No Update came in between, so this must be the digest of the empty message: HexFinal starts
    // afresh and does not repeat its last result.
    EXPECT_EQ(digest.HexFinal(), ReferenceDigest(GetParam(), std::string()));
    digest.Update("abc", 3);
    EXPECT_EQ(digest.HexFinal(), ReferenceDigest(GetParam(), std::string("abc")));
}

INSTANTIATE_TEST_SUITE_P(Sha, EachAlgorithm, ::testing::ValuesIn(all),
                         [](const ::testing::TestParamInfo<TDigestKind>& info) {
                             std::string name = DigestKindName(info.param);
                             // Test names allow no hyphen. The names stay distinct without it:
                             // SHA-256 becomes SHA256, and SHA3-256 becomes SHA3256.
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
