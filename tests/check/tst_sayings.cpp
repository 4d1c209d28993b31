// What each source says of the file's digests, the one verdict of all of
// them, and the words for a read that ended without its digest: the rules of
// checking, without a window.

#include "CheckTexts.h"
#include "FileStream.h"
#include "Sayings.h"
#include "Verdict.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

const std::string FoxMd5 = "9e107d9d372bb6826bd81d3542a419d6";
const std::string FoxSha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
const std::string EmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";
const std::string EmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

const TComputedDigests Fox{{TDigestKind::dkMd5, FoxMd5}, {TDigestKind::dkSha256, FoxSha256}};
const TComputedDigests FoxMd5Only{{TDigestKind::dkMd5, FoxMd5}};

// A digest whose kind a label or a name says.
TFoundDigest of(TDigestKind kind, const std::string& hex)
{
    return {{kind}, hex};
}

// A digest only its length speaks of: any kind of that length.
TFoundDigest untagged(const std::string& hex)
{
    return *DigestOfWord(hex);
}

// The 128-digit digests of "abc" (FIPS 180-4, FIPS 202, RFC 7693), which
// nothing but the kind tells apart.
const std::string AbcSha512 =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
const std::string AbcSha3_512 =
    "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0";
const std::string AbcBlake2b =
    "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
const TComputedDigests Abc{{TDigestKind::dkSha512, AbcSha512},
                           {TDigestKind::dkSha3_512, AbcSha3_512},
                           {TDigestKind::dkBlake2b, AbcBlake2b}};
const TComputedDigests AbcSha512Only{{TDigestKind::dkSha512, AbcSha512}};

std::vector<std::string> lines(const std::vector<TSaying>& sayings)
{
    std::vector<std::string> all;
    for (const TSaying& saying : sayings)
        all.push_back(saying.Line);
    return all;
}

TListedDigests list(const std::string& name, const std::string& folder, std::vector<TFoundDigest> digests,
                    bool isSigned = false)
{
    return {name, folder + "/" + name, std::move(digests), isSigned};
}

// ---- The clipboard -----------------------------------------------------------

struct ClipboardCase {
    const char* name;
    std::vector<TFoundDigest> digests;
    TComputedDigests computed;
    std::optional<bool> agrees;  // none: no judgement
    const char* line;            // empty: nothing said
};

const ClipboardCase clipboardCases[] = {
    {"md5_match", {of(TDigestKind::dkMd5, FoxMd5)}, Fox, true, "MD5 совпадает с суммой из буфера обмена"},
    {"md5_mismatch", {of(TDigestKind::dkMd5, EmptyMd5)}, Fox, false, "MD5 не совпадает с суммой из буфера обмена"},
    {"sha256_match", {of(TDigestKind::dkSha256, FoxSha256)}, Fox, true, "SHA-256 совпадает с суммой из буфера обмена"},
    {"sha256_mismatch", {of(TDigestKind::dkSha256, EmptySha256)}, Fox, false,
     "SHA-256 не совпадает с суммой из буфера обмена"},
    // A kind the read did not compute says nothing (yet): a read of its own
    // decides.
    {"sha256_not_computed", {of(TDigestKind::dkSha256, FoxSha256)}, FoxMd5Only, std::nullopt, ""},
    {"nothing_computed", {of(TDigestKind::dkMd5, FoxMd5)}, {}, std::nullopt, ""},
    // A length that several kinds share: the one that matches is named, and
    // a mismatch needs every one of them computed.
    {"blake2b_by_its_length", {untagged(AbcBlake2b)}, Abc, true, "BLAKE2b совпадает с суммой из буфера обмена"},
    {"blake2b_beside_sha512_only", {untagged(AbcBlake2b)}, AbcSha512Only, std::nullopt, ""},
    {"no_kind_of_the_length", {untagged(std::string(128, 'a'))}, Abc, false,
     "SHA-512/SHA3-512/BLAKE2b не совпадает с суммой из буфера обмена"},
    // Labelled SHA-512, it is judged as SHA-512 alone.
    {"labelled_sha512_is_not_blake2b", {of(TDigestKind::dkSha512, AbcBlake2b)}, Abc, false,
     "SHA-512 не совпадает с суммой из буфера обмена"},
    // A copied list's entries for the file, of two kinds.
    {"two_kinds_agree", {of(TDigestKind::dkMd5, FoxMd5), of(TDigestKind::dkSha256, FoxSha256)}, Fox, true,
     "MD5 и SHA-256 совпадают с суммой из буфера обмена"},
    {"listed_twice_one_matches", {of(TDigestKind::dkSha256, FoxSha256), of(TDigestKind::dkSha256, EmptySha256)}, Fox,
     std::nullopt, "в буфере обмена две разные суммы файла, и совпадает только одна"},
    {"listed_twice_neither_matches",
     {of(TDigestKind::dkSha256, EmptySha256), of(TDigestKind::dkSha256, std::string(64, 'b'))}, Fox, false,
     "SHA-256 не совпадает с суммой из буфера обмена"},
    {"none", {}, Fox, std::nullopt, ""},
};

class ClipboardSays : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(ClipboardSays, WhatItsDigestsSayOfTheComputedOnes)
{
    const ClipboardCase& c = GetParam();
    const std::optional<TSaying> saying = ClipboardSaying(c.digests, c.computed);
    ASSERT_EQ(saying.has_value(), *c.line != '\0');
    if (!saying)
        return;
    EXPECT_EQ(saying->Source, TSource::Clipboard());
    EXPECT_EQ(saying->Agrees, c.agrees);
    EXPECT_EQ(saying->Line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Sayings, ClipboardSays, ::testing::ValuesIn(clipboardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Checksum files ----------------------------------------------------------

TEST(Sayings, EachChecksumFileSpeaksByItsNameOrWhereANamesakeSpeaksByItsPath)
{
    const std::vector<TListedDigests> listed = {
        list("SHA256SUMS", "/official", {of(TDigestKind::dkSha256, EmptySha256)}),
        list("SHA256SUMS", "/dl", {of(TDigestKind::dkSha256, FoxSha256)}),
        list("fox.txt.md5", "/dl", {of(TDigestKind::dkMd5, FoxMd5)}),
    };
    const std::vector<TSaying> sayings = ChecksumFileSayings(listed, Fox);
    EXPECT_EQ(lines(sayings),
              (std::vector<std::string>{"SHA-256 не совпадает с /official/SHA256SUMS", "SHA-256 совпадает с /dl/SHA256SUMS",
                                        "MD5 совпадает с fox.txt.md5"}));
    ASSERT_EQ(sayings.size(), 3u);
    EXPECT_EQ(sayings[0].Source, TSource::ChecksumFile("/official/SHA256SUMS"));
    EXPECT_EQ(sayings[1].Source, TSource::ChecksumFile("/dl/SHA256SUMS"));
    EXPECT_NE(sayings[0].Source, sayings[1].Source);
    EXPECT_EQ(sayings[0].Agrees, false);
    EXPECT_EQ(sayings[1].Agrees, true);

    // Kept apart in the verdict too: the disagreeing one is not overwritten.
    TVerdict verdict;
    for (const TSaying& saying : sayings)
        verdict.Say(saying);
    EXPECT_TRUE(verdict.Judged());
    EXPECT_FALSE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines(), lines(sayings));
}

struct ListCase {
    const char* name;
    std::vector<TFoundDigest> digests;
    TComputedDigests computed;
    std::optional<bool> agrees;  // none: no judgement
    const char* line;            // empty: the list says nothing
};

const ListCase listCases[] = {
    {"every_kind_agrees", {of(TDigestKind::dkMd5, FoxMd5), of(TDigestKind::dkSha256, FoxSha256)}, Fox, true,
     "MD5 и SHA-256 совпадают с SUMS"},
    // One kind that disagrees is enough, whichever it is.
    {"md5_agrees_sha256_not", {of(TDigestKind::dkMd5, FoxMd5), of(TDigestKind::dkSha256, EmptySha256)}, Fox, false,
     "SHA-256 не совпадает с SUMS"},
    {"sha256_agrees_md5_not", {of(TDigestKind::dkMd5, EmptyMd5), of(TDigestKind::dkSha256, FoxSha256)}, Fox, false,
     "MD5 не совпадает с SUMS"},
    // A kind not computed neither agrees nor disagrees.
    {"only_a_kind_not_computed", {of(TDigestKind::dkSha256, EmptySha256)}, FoxMd5Only, std::nullopt, ""},
    {"a_kind_not_computed_beside_one_that_agrees",
     {of(TDigestKind::dkMd5, FoxMd5), of(TDigestKind::dkSha256, EmptySha256)}, FoxMd5Only, true,
     "MD5 совпадает с SUMS"},
    // A length only: red only once every kind of it was tried.
    {"untagged_blake2b", {untagged(AbcBlake2b)}, Abc, true, "BLAKE2b совпадает с SUMS"},
    {"untagged_of_no_kind", {untagged(std::string(128, 'c'))}, Abc, false,
     "SHA-512/SHA3-512/BLAKE2b не совпадает с SUMS"},
    {"untagged_with_kinds_missing", {untagged(std::string(128, 'c'))}, AbcSha512Only, std::nullopt, ""},
    // The file listed twice with different digests.
    {"twice_one_matches", {of(TDigestKind::dkSha256, EmptySha256), of(TDigestKind::dkSha256, FoxSha256)}, Fox,
     std::nullopt, "в SUMS две разные суммы файла, и совпадает только одна"},
    {"twice_neither_matches",
     {of(TDigestKind::dkSha256, EmptySha256), of(TDigestKind::dkSha256, std::string(64, 'd'))}, Fox, false,
     "SHA-256 не совпадает с SUMS"},
    // Twice under one kind and once, agreeing, under another: the other
    // speaks.
    {"twice_beside_a_kind_that_agrees",
     {of(TDigestKind::dkSha256, EmptySha256), of(TDigestKind::dkSha256, FoxSha256), of(TDigestKind::dkMd5, FoxMd5)},
     Fox, true, "MD5 совпадает с SUMS"},
};

class AChecksumFileSays : public ::testing::TestWithParam<ListCase> {};

TEST_P(AChecksumFileSays, AgreesOnlyWhenEveryComputedKindMatches)
{
    const ListCase& c = GetParam();
    const std::vector<TSaying> sayings = ChecksumFileSayings({list("SUMS", "/dl", c.digests)}, c.computed);
    ASSERT_EQ(sayings.size(), *c.line ? 1u : 0u);
    if (*c.line) {
        EXPECT_EQ(sayings[0].Agrees, c.agrees);
        EXPECT_EQ(sayings[0].Line, c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(Sayings, AChecksumFileSays, ::testing::ValuesIn(listCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A list in a signature's wrapper says that nobody checked the signature, as
// a remark that judges nothing.
TEST(Sayings, ASignedListAddsThatItsSignatureWasNotChecked)
{
    const std::vector<TSaying> sayings =
        ChecksumFileSayings({list("CHECKSUM", "/dl", {of(TDigestKind::dkSha256, FoxSha256)}, true)}, Fox);
    ASSERT_EQ(sayings.size(), 2u);
    EXPECT_EQ(sayings[1].Source, TSource::ChecksumSignature("/dl/CHECKSUM"));
    EXPECT_EQ(sayings[1].Agrees, std::nullopt);
    EXPECT_EQ(sayings[1].Line, "подпись в CHECKSUM не проверялась");
}

// ---- A second file -----------------------------------------------------------

// Compared byte for byte in the job's read: the same or not, whatever the
// digests say.
TEST(Sayings, ASecondFileSaysWhetherItIsTheSame)
{
    for (const bool same : {true, false}) {
        const TSaying saying = ComparisonSaying(same);
        EXPECT_EQ(saying.Source, TSource::SecondFile());
        EXPECT_EQ(saying.Agrees, same);
        EXPECT_EQ(saying.Line, same ? "файлы совпадают" : "файлы различаются");
    }
}

// ---- The verdict -------------------------------------------------------------

TEST(Verdict, EachSourceKeepsOneLineInTheOrderItFirstSpoke)
{
    TVerdict verdict;
    EXPECT_FALSE(verdict.Judged());
    EXPECT_FALSE(verdict.Agrees());
    verdict.Say(ReadingSaying(TSource::Clipboard(), CheckReading({TDigestKind::dkSha256}), "0%"));
    verdict.Say(TSource::ChecksumFile("/dl/SHA256SUMS"), true, "SHA-256 совпадает с SHA256SUMS");
    // A remark judges nothing.
    EXPECT_TRUE(verdict.Judged());
    EXPECT_TRUE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines(), (std::vector<std::string>{"проверка SHA-256: 0%", "SHA-256 совпадает с SHA256SUMS"}));
    // The clipboard's answer takes its reading's place.
    verdict.Say(*ClipboardSaying({of(TDigestKind::dkSha256, EmptySha256)}, Fox));
    EXPECT_FALSE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines(), (std::vector<std::string>{"SHA-256 не совпадает с суммой из буфера обмена",
                                                         "SHA-256 совпадает с SHA256SUMS"}));
    verdict.Forget(TSource::Clipboard());
    EXPECT_TRUE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines(), (std::vector<std::string>{"SHA-256 совпадает с SHA256SUMS"}));
    // A list of another folder is another source.
    verdict.Say(TSource::ChecksumFile("/official/SHA256SUMS"), false, "SHA-256 не совпадает с /official/SHA256SUMS");
    EXPECT_FALSE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines().size(), 2u);
    verdict.Clear();
    EXPECT_FALSE(verdict.Judged());
    EXPECT_TRUE(verdict.Lines().empty());
}

// ---- Why a read ended without its digest -------------------------------------

struct FailureCase {
    const char* name;
    std::exception_ptr failure;
    const char* text;
};

std::exception_ptr streamFailure(TStreamFailure reason)
{
    return std::make_exception_ptr(EStreamError(reason, "test"));
}

const FailureCase failureCases[] = {
    {"not_found", streamFailure(TStreamFailure::sfNotFound), "файл не найден"},
    {"access_denied", streamFailure(TStreamFailure::sfAccessDenied), "нет доступа к файлу"},
    {"not_regular", streamFailure(TStreamFailure::sfNotRegularFile), "это не обычный файл"},
    {"in_use", streamFailure(TStreamFailure::sfInUse), "файл занят другой программой"},
    {"changed", streamFailure(TStreamFailure::sfChanged), "файл изменился во время чтения"},
    {"changed_since", streamFailure(TStreamFailure::sfChangedSince), "файл изменился после подсчёта суммы"},
    {"opened_for_writing", streamFailure(TStreamFailure::sfOpenedForWriting), "файл открыт для записи"},
    {"read_error", streamFailure(TStreamFailure::sfReadError), "ошибка чтения файла"},
    {"no_thread", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))),
     "недостаточно памяти"},
    {"no_memory_code", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::not_enough_memory))),
     "недостаточно памяти"},
    {"bad_alloc", std::make_exception_ptr(std::bad_alloc()), "недостаточно памяти"},
    {"another_system_error", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error))),
     "ошибка чтения файла"},
    {"anything_else", std::make_exception_ptr(std::runtime_error("?")), "ошибка чтения файла"},
    {"nothing", nullptr, "ошибка чтения файла"},
};

class AFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AFailure, IsSaidInTheReadersWords)
{
    EXPECT_EQ(FailureText(GetParam().failure), GetParam().text);
    EXPECT_EQ(OutOfRoom(GetParam().failure), std::string(GetParam().text) == OutOfMemoryText);
}

INSTANTIATE_TEST_SUITE_P(CheckTexts, AFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
