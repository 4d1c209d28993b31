// The checksum files beside a file: which names are looked at, what is read
// of them, and what is never opened.

#include "ChecksumFiles.h"
#include "JobPlan.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const std::string FoxMd5 = "9e107d9d372bb6826bd81d3542a419d6";
const std::string FoxSha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
const std::string EmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::vector<std::string> sources(const std::vector<TListedDigests>& listed)
{
    std::vector<std::string> names;
    for (const TListedDigests& l : listed)
        names.push_back(l.Source);
    return names;
}

struct NameCase {
    const char* entry;
    bool looked;
};

class ChecksumFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ChecksumFileNames, OnlyTheNamesChecksumFilesGoBy)
{
    EXPECT_EQ(MayListDigestsOf(GetParam().entry, "image.iso"), GetParam().looked) << GetParam().entry;
}

INSTANTIATE_TEST_SUITE_P(
    ChecksumFiles, ChecksumFileNames,
    ::testing::Values(NameCase{"image.iso.md5", true}, NameCase{"image.iso.sha1", true},
                      NameCase{"image.iso.sha256", true}, NameCase{"image.iso.SHA512", true},
                      NameCase{"image.iso.Sha256", true}, NameCase{"MD5SUMS", true}, NameCase{"SHA1SUMS", true},
                      NameCase{"SHA256SUMS", true}, NameCase{"sha512sums", true}, NameCase{"CHECKSUM", true},
                      NameCase{"Fedora-Workstation-40-x86_64-CHECKSUM", true}, NameCase{"release.md5", true},
                      NameCase{"release.sha256", true}, NameCase{"sha256sums.txt", true},
                      NameCase{"SHASUMS256.txt", true}, NameCase{"b2sums.txt", true},
                      NameCase{"image.iso.DIGESTS", true}, NameCase{"image.iso.sha256.txt", true},
                      // Another file's list may list this one too.
                      NameCase{"other.iso.sha1", true}, NameCase{"other.iso.sha512", true},
                      NameCase{"image.iso", false}, NameCase{"image.iso.part", false},
                      NameCase{"SHA256SUMS.gpg", false}, NameCase{"image.iso.sha256.asc", false},
                      NameCase{"readme.txt", false}, NameCase{"", false}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.entry))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return (name.empty() ? std::string("empty") : name) + (info.param.looked ? "_looked" : "_passed");
    });

TEST(ChecksumFiles, TheFilesOwnListsFirstThenByNameEachWithWhatItSays)
{
    TempDir dir;
    WriteFile(dir.FilePath("fox.txt"), "The quick brown fox jumps over the lazy dog");
    WriteFile(dir.FilePath("SHA256SUMS"), FoxSha256 + "  fox.txt\n");
    WriteFile(dir.FilePath("MD5SUMS"), FoxMd5 + "  fox.txt\n");
    WriteFile(dir.FilePath("fox.txt.md5"), FoxMd5 + " *fox.txt\n");
    WriteFile(dir.FilePath("other.md5"), FoxMd5 + "  other.txt\n");  // lists no fox
    const std::vector<TListedDigests> listed = ListedDigestsBeside(dir.Path(), "fox.txt");
    EXPECT_EQ(sources(listed), (std::vector<std::string>{"fox.txt.md5", "MD5SUMS", "SHA256SUMS"}));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2].Digests, (std::vector<TFoundDigest>{{{TDigestKind::dkSha256}, FoxSha256}}));
    EXPECT_FALSE(listed[2].Signed);
    // The folder with a delimiter at its end is the same folder.
    EXPECT_EQ(sources(ListedDigestsBeside(dir.Path() + TestPathDelim, "fox.txt")), sources(listed));
}

TEST(ChecksumFiles, AtMostTheLimitIsReadAndAtMostSoManyFiles)
{
    TempDir dir;
    const std::string line = FoxSha256 + "  fox.txt\n";
    // Exactly the limit, and one byte more.
    std::string full = line;
    full.resize(static_cast<std::size_t>(ChecksumFileLimit), '\n');
    WriteFile(dir.FilePath("a.sha256"), full);
    WriteFile(dir.FilePath("b.sha256"), full + "\n");
    EXPECT_EQ(sources(ListedDigestsBeside(dir.Path(), "fox.txt")), (std::vector<std::string>{"a.sha256"}));

    TempDir many;
    for (std::size_t i = 0; i < ChecksumFilesRead + 8; ++i)
        WriteFile(many.FilePath("list" + std::to_string(100 + i) + ".md5"), FoxMd5 + "  fox.txt\n");
    WriteFile(many.FilePath("fox.txt.sha256"), line);
    const std::vector<TListedDigests> listed = ListedDigestsBeside(many.Path(), "fox.txt");
    ASSERT_EQ(listed.size(), ChecksumFilesRead);
    // The file's own list is never the one left out.
    EXPECT_EQ(listed.front().Source, "fox.txt.sha256");
    EXPECT_EQ(listed.back().Source, "list" + std::to_string(100 + ChecksumFilesRead - 2) + ".md5");
}

// Names that are no list of the file use up no bound: lists of other files,
// however many sort first, and (where there are FIFOs) pipes by list names.
TEST(ChecksumFiles, ListsOfOtherFilesAndPipesHideNoListOfTheFile)
{
    TempDir dir;
    // Built piece by piece: GCC 12 takes "0" + a temporary string for an
    // overlapping copy and warns.
    const auto numbered = [](char first, std::size_t i, const char* extension) {
        std::string name(1, first);
        name += std::to_string(100 + i);
        name += extension;
        return name;
    };
    for (std::size_t i = 0; i < ChecksumFilesRead + 8; ++i)
        WriteFile(dir.FilePath(numbered('0', i, ".sha256")), FoxSha256 + "  other.iso\n");
#ifndef _WIN32
    for (std::size_t i = 0; i < ChecksumFilesRead + 8; ++i)
        ASSERT_EQ(::mkfifo(dir.FilePath(numbered('1', i, ".md5")).c_str(), 0644), 0);
#endif
    WriteFile(dir.FilePath("SHA256SUMS"), EmptySha256 + "  fox.txt\n");
    EXPECT_EQ(sources(ListedDigestsBeside(dir.Path(), "fox.txt")), (std::vector<std::string>{"SHA256SUMS"}));
}

TEST(ChecksumFiles, AFolderOfThatNameOrNoFolderGivesNothing)
{
    TempDir dir;
    std::filesystem::create_directory(FsPath(dir.FilePath("SHA256SUMS")));
    EXPECT_TRUE(ListedDigestsBeside(dir.Path(), "fox.txt").empty());
    EXPECT_TRUE(ListedDigestsBeside(dir.FilePath("gone"), "fox.txt").empty());
}

#ifndef _WIN32
// Nothing but a regular file is opened: a FIFO without a writer would hold
// an open for ever, a device would be read without end, a loop of links
// leads nowhere. Each is passed over at once, and the good list still read.
TEST(ChecksumFiles, AFifoADeviceAndALinkLoopArePassedOverWithoutWaiting)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.FilePath("SHA256SUMS").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.FilePath("fox.txt.sha256").c_str()), 0);
    ASSERT_EQ(::symlink("SHA1SUMS", dir.FilePath("CHECKSUM").c_str()), 0);
    ASSERT_EQ(::symlink("CHECKSUM", dir.FilePath("SHA1SUMS").c_str()), 0);
    // A link to a regular list counts.
    WriteFile(dir.FilePath("real-list"), FoxMd5 + "  fox.txt\n");
    ASSERT_EQ(::symlink("real-list", dir.FilePath("MD5SUMS").c_str()), 0);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<TListedDigests> listed = ListedDigestsBeside(dir.Path(), "fox.txt");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(sources(listed), (std::vector<std::string>{"MD5SUMS"}));
}

TEST(ChecksumFiles, AnUnreadableListGivesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    TempDir dir;
    WriteFile(dir.FilePath("SHA256SUMS"), FoxSha256 + "  fox.txt\n");
    ASSERT_EQ(::chmod(dir.FilePath("SHA256SUMS").c_str(), 0), 0);
    EXPECT_TRUE(ListedDigestsBeside(dir.Path(), "fox.txt").empty());
}
#endif

// ---- What a job reads, and against what -----------------------------------------

const std::string Fox = "The quick brown fox jumps over the lazy dog";
const std::string FoxSha1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";

struct PlanCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, content; the first one or two are given
    bool two;                                                // the first two are given together
    const char* read;
    std::vector<std::string> listed;
    const char* compareWith;  // nullptr: no comparison
    std::vector<TDigestKind> algorithms;
    const char* notNamedBy = nullptr;  // a list given that does not name the file read
};

// ASCII as UTF-16 little endian.
std::string utf16(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

class JobPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(JobPlans, ReadTheFileTheListsNameOrCompareTheTwo)
{
    const PlanCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, content] : c.files)
        WriteFile(dir.FilePath(name), content);
    const std::string first = dir.FilePath(c.files[0].first);
    const TJobPlan plan = c.two ? PlanJob(first, dir.FilePath(c.files[1].first)) : PlanJob(first);
    EXPECT_EQ(plan.Read, dir.FilePath(c.read));
    EXPECT_EQ(sources(plan.Listed), c.listed);
    EXPECT_EQ(plan.CompareWith, c.compareWith ? std::optional(dir.FilePath(c.compareWith)) : std::nullopt);
    EXPECT_EQ(plan.Kinds(), c.algorithms);
    EXPECT_EQ(plan.NotNamedBy, c.notNamedBy ? std::optional(dir.FilePath(c.notNamedBy)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    ChecksumFiles, JobPlans,
    ::testing::Values(
        PlanCase{"OneFileAndTheListsBesideIt",
                 {{"fox.txt", Fox}, {"SHA1SUMS", FoxSha1 + "  fox.txt\n"}, {"MD5SUMS", FoxMd5 + "  fox.txt\n"}},
                 false, "fox.txt", {"MD5SUMS", "SHA1SUMS"}, nullptr, {TDigestKind::dkSha1}},
        PlanCase{"OneFileAlone", {{"fox.txt", Fox}}, false, "fox.txt", {}, nullptr, {}},
        // Compared byte for byte in the same read: no digest is needed for
        // that beyond the file's MD5.
        PlanCase{"TwoFilesCompared", {{"fox.txt", Fox}, {"copy.txt", Fox}}, true, "fox.txt", {}, "copy.txt", {}},
        PlanCase{"TheSecondListsTheFirst", {{"fox.txt", Fox}, {"sums.txt", "SHA1 (fox.txt) = " + FoxSha1 + "\n"}},
                 true, "fox.txt", {"sums.txt"}, nullptr, {TDigestKind::dkSha1}},
        PlanCase{"TheFirstListsTheSecond", {{"sums.txt", FoxMd5 + "  fox.txt\n"}, {"fox.txt", Fox}}, true, "fox.txt",
                 {"sums.txt"}, nullptr, {}},
        // Beside the file and given with it: one source, not two.
        PlanCase{"TheSecondIsAlsoBesideIt",
                 {{"fox.txt", Fox}, {"SHA256SUMS", FoxSha256 + "  fox.txt\n"}, {"fox.txt.md5", FoxMd5 + "  fox.txt\n"}},
                 true, "fox.txt", {"fox.txt.md5", "SHA256SUMS"}, nullptr, {TDigestKind::dkSha256}},
        // The lists beside the file read come along, the given one first.
        PlanCase{"TheListsBesideTheFileReadComeAlong",
                 {{"sums.txt", FoxMd5 + "  fox.txt\n"}, {"fox.txt", Fox}, {"fox.txt.sha1", FoxSha1 + "  fox.txt\n"}},
                 true, "fox.txt", {"fox.txt.sha1", "sums.txt"}, nullptr, {TDigestKind::dkSha1}},
        PlanCase{"TwoListsThatNameEachOther",
                 {{"a.md5", FoxMd5 + "  b.md5\n"}, {"b.md5", FoxMd5 + "  a.md5\n"}}, true, "a.md5", {"b.md5"}, nullptr,
                 {}},
        // A list is no file to compare, whatever its name.
        PlanCase{"AListThatNamesAnotherFileIsNotCompared",
                 {{"fox.txt", Fox}, {"SHA256SUMS", FoxSha256 + "  other.iso\n"}}, true, "fox.txt", {}, nullptr, {},
                 "SHA256SUMS"},
        PlanCase{"AListOfAnyNameFirst", {{"notes", FoxSha256 + "  other.iso\n"}, {"fox.txt", Fox}}, true, "fox.txt", {},
                 nullptr, {}, "notes"},
        PlanCase{"AUtf16ListThatNamesTheFile",
                 {{"fox.txt", Fox}, {"hashes", std::string("\xFF\xFE") + utf16(FoxSha256 + "  fox.txt\r\n")}}, true,
                 "fox.txt", {"hashes"}, nullptr, {TDigestKind::dkSha256, TDigestKind::dkSha3_256}},
        PlanCase{"ABareDigestNamedAfterTheFile", {{"fox.txt", Fox}, {"fox.txt.sha256", FoxSha256 + "\n"}}, true,
                 "fox.txt", {"fox.txt.sha256"}, nullptr, {TDigestKind::dkSha256}}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A second file that is no regular file is not read as a list (a FIFO
// without a writer would hold the open for ever): it is left to the
// comparison, whose read says what it is.
TEST(ChecksumFiles, ASecondFileThatIsNoRegularFileIsLeftToTheComparison)
{
    TempDir dir;
    WriteFile(dir.FilePath("fox.txt"), Fox);
    ASSERT_EQ(::mkfifo(dir.FilePath("pipe").c_str(), 0644), 0);
    const auto start = std::chrono::steady_clock::now();
    const TJobPlan plan = PlanJob(dir.FilePath("fox.txt"), dir.FilePath("pipe"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(plan.Read, dir.FilePath("fox.txt"));
    EXPECT_EQ(plan.CompareWith, dir.FilePath("pipe"));
}
#endif

}  // namespace
