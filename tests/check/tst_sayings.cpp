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

// What the job computed, by name: both kinds, MD5 alone, nothing.
enum class TComputed { both, md5Only, nothing };

TComputedDigests computedOf(TComputed computed)
{
    switch (computed) {
    case TComputed::both:
        return Fox;
    case TComputed::md5Only:
        return FoxMd5Only;
    case TComputed::nothing:
        break;
    }
    return {};
}

struct ClipboardCase {
    const char* name;
    TDigestKind kind;
    const char* hex;
    TComputed computed;
    std::optional<bool> agrees;  // none: nothing said
    const char* line;
};

const ClipboardCase clipboardCases[] = {
    {"md5_match", TDigestKind::dkMd5, "9e107d9d372bb6826bd81d3542a419d6", TComputed::both, true,
     "совпадает с суммой из буфера обмена"},
    {"md5_mismatch", TDigestKind::dkMd5, "d41d8cd98f00b204e9800998ecf8427e", TComputed::both, false,
     "не совпадает с суммой из буфера обмена"},
    {"sha256_match", TDigestKind::dkSha256, "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592",
     TComputed::both, true, "SHA-256 совпадает с суммой из буфера обмена"},
    {"sha256_mismatch", TDigestKind::dkSha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     TComputed::both, false, "SHA-256 не совпадает с суммой из буфера обмена"},
    // A kind the read did not compute says nothing (yet): a read of its own
    // decides.
    {"sha256_not_computed", TDigestKind::dkSha256,
     "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592", TComputed::md5Only, std::nullopt, ""},
    {"nothing_computed", TDigestKind::dkMd5, "9e107d9d372bb6826bd81d3542a419d6", TComputed::nothing, std::nullopt,
     ""},
};

class ClipboardSays : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(ClipboardSays, WhatItsDigestSaysOfTheComputedOne)
{
    const ClipboardCase& c = GetParam();
    const std::optional<TSaying> saying = ClipboardSaying({c.kind, c.hex}, computedOf(c.computed));
    ASSERT_EQ(saying.has_value(), c.agrees.has_value());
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
        list("SHA256SUMS", "/official", {{TDigestKind::dkSha256, EmptySha256}}),
        list("SHA256SUMS", "/dl", {{TDigestKind::dkSha256, FoxSha256}}),
        list("fox.txt.md5", "/dl", {{TDigestKind::dkMd5, FoxMd5}}),
    };
    const std::vector<TSaying> sayings = ChecksumFileSayings(listed, Fox);
    EXPECT_EQ(lines(sayings), (std::vector<std::string>{"не совпадает с /official/SHA256SUMS",
                                                        "совпадает с /dl/SHA256SUMS", "совпадает с fox.txt.md5"}));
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
    std::optional<bool> agrees;  // none: the list says nothing
};

const ListCase listCases[] = {
    {"every_kind_agrees", {{TDigestKind::dkMd5, FoxMd5}, {TDigestKind::dkSha256, FoxSha256}}, Fox, true},
    // One kind that disagrees is enough, whichever it is.
    {"md5_agrees_sha256_not", {{TDigestKind::dkMd5, FoxMd5}, {TDigestKind::dkSha256, EmptySha256}}, Fox, false},
    {"sha256_agrees_md5_not", {{TDigestKind::dkMd5, EmptyMd5}, {TDigestKind::dkSha256, FoxSha256}}, Fox, false},
    // A kind not computed neither agrees nor disagrees.
    {"only_a_kind_not_computed", {{TDigestKind::dkSha256, EmptySha256}}, FoxMd5Only, std::nullopt},
    {"a_kind_not_computed_beside_one_that_agrees",
     {{TDigestKind::dkMd5, FoxMd5}, {TDigestKind::dkSha256, EmptySha256}},
     FoxMd5Only,
     true},
};

class AChecksumFileSays : public ::testing::TestWithParam<ListCase> {};

TEST_P(AChecksumFileSays, AgreesOnlyWhenEveryComputedKindMatches)
{
    const ListCase& c = GetParam();
    const std::vector<TSaying> sayings = ChecksumFileSayings({list("SUMS", "/dl", c.digests)}, c.computed);
    ASSERT_EQ(sayings.size(), c.agrees ? 1u : 0u);
    if (c.agrees) {
        EXPECT_EQ(sayings[0].Agrees, c.agrees);
        EXPECT_EQ(sayings[0].Line, *c.agrees ? "совпадает с SUMS" : "не совпадает с SUMS");
    }
}

INSTANTIATE_TEST_SUITE_P(Sayings, AChecksumFileSays, ::testing::ValuesIn(listCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A list in a signature's wrapper says that nobody checked the signature, as
// a remark that judges nothing.
TEST(Sayings, ASignedListAddsThatItsSignatureWasNotChecked)
{
    const std::vector<TSaying> sayings =
        ChecksumFileSayings({list("CHECKSUM", "/dl", {{TDigestKind::dkSha256, FoxSha256}}, true)}, Fox);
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
    verdict.Say(ReadingSaying(TSource::Clipboard(), CheckReading(TDigestKind::dkSha256), "0%"));
    verdict.Say(TSource::ChecksumFile("/dl/SHA256SUMS"), true, "совпадает с SHA256SUMS");
    // A remark judges nothing.
    EXPECT_TRUE(verdict.Judged());
    EXPECT_TRUE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines(), (std::vector<std::string>{"проверка SHA-256: 0%", "совпадает с SHA256SUMS"}));
    // The clipboard's answer takes its reading's place.
    verdict.Say(*ClipboardSaying({TDigestKind::dkSha256, EmptySha256}, Fox));
    EXPECT_FALSE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines(), (std::vector<std::string>{"SHA-256 не совпадает с суммой из буфера обмена",
                                                         "совпадает с SHA256SUMS"}));
    verdict.Forget(TSource::Clipboard());
    EXPECT_TRUE(verdict.Agrees());
    EXPECT_EQ(verdict.Lines(), (std::vector<std::string>{"совпадает с SHA256SUMS"}));
    // A list of another folder is another source.
    verdict.Say(TSource::ChecksumFile("/official/SHA256SUMS"), false, "не совпадает с /official/SHA256SUMS");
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
