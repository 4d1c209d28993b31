// Checksum files as downloads publish them: every line form the sum tools
// write, the wrappers and noise around the lines, and which digests a file
// gets from them, among the traps other checkers fell into.

#include "ChecksumFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* Md5 = "9e107d9d372bb6826bd81d3542a419d6";
constexpr const char* Sha1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
constexpr const char* Sha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
constexpr const char* OtherSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TFoundDigest md5(const char* hex = Md5)
{
    return {TDigestKind::dkMd5, hex};
}

TFoundDigest sha256(const char* hex = Sha256)
{
    return {TDigestKind::dkSha256, hex};
}

std::string s(const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    return std::string(a) + b + c + d;
}

struct FileCase {
    const char* name;
    std::string text;
    std::string file;  // the file looked up
    std::vector<TFoundDigest> digests;
    bool isSigned = false;
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string signedFile = s("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n", Sha256, "  fox.txt\n")
                               + s("- ", OtherSha256, "  empty.txt\n")
                               + "-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAdFiEE\n=abcd\n"
                                 "-----END PGP SIGNATURE-----\n";

const FileCase fileCases[] = {
    {"GnuTextLine", s(Md5, "  fox.txt\n"), "fox.txt", {md5()}},
    {"GnuBinaryLine", s(Md5, " *fox.txt\n"), "fox.txt", {md5()}},
    {"SingleSpace", s(Md5, " fox.txt"), "fox.txt", {md5()}},
    {"UpperCaseDigest", s("9E107D9D372BB6826BD81D3542A419D6  fox.txt"), "fox.txt", {md5()}},
    {"NameWithSpaces", s(Sha256, "  my fox file.txt\n"), "my fox file.txt", {sha256()}},
    {"EscapedNameWithALineFeed", s("\\", Md5, "  a\\nb.txt\n"), "a\nb.txt", {md5()}},
    {"EscapedNameWithABackslashIsAPath", s("\\", Md5, "  dir\\\\fox.txt\n"), "fox.txt", {md5()}},
    {"BadEscapeIsNoLine", s("\\", Md5, "  a\\qb.txt\n"), "a\\qb.txt", {}},
    {"BsdTagLine", s("SHA256 (fox.txt) = ", Sha256, "\n"), "fox.txt", {sha256()}},
    {"BsdTagOfAnotherLength", s("SHA1 (fox.txt) = ", Sha256, "\n"), "fox.txt", {}},
    {"BsdNameWithParentheses", s("MD5 (fox (1).txt) = ", Md5), "fox (1).txt", {md5()}},
    {"SeveralKindsInOneFile", s("MD5 (fox.txt) = ", Md5, "\n") + s(Sha1, "  fox.txt\n") + s(Sha256, " *fox.txt\n"),
     "fox.txt", {md5(), {TDigestKind::dkSha1, Sha1}, sha256()}},
    {"CrLfLineEnds", s(OtherSha256, "  empty.txt\r\n", Sha256, "  fox.txt\r\n"), "fox.txt", {sha256()}},
    {"ByteOrderMarkBeforeTheFirstLine", s("\xEF\xBB\xBF", Sha256, "  fox.txt\n"), "fox.txt", {sha256()}},
    {"FirstLineWithoutEnd", s(Sha256, "  fox.txt"), "fox.txt", {sha256()}},
    {"CommentsAndEmptyLines", s("# SHA256 checksums\n\n", Sha256, "  fox.txt\n\n# end\n"), "fox.txt", {sha256()}},
    {"ClearSigned", signedFile, "fox.txt", {sha256()}, true},
    {"ClearSignedDashEscapedLine", signedFile, "empty.txt", {sha256(OtherSha256)}, true},
    {"SignatureIsNoLine", signedFile, "iQIzBAEBCAAdFiEE", {}, true},
    {"AbsolutePath", s(Sha256, "  /srv/pub/fox.txt\n"), "fox.txt", {sha256()}},
    {"WindowsPath", s(Sha256, " *C:\\downloads\\fox.txt\r\n"), "fox.txt", {sha256()}},
    {"DotSlash", s(Sha256, "  ./fox.txt\n"), "fox.txt", {sha256()}},
    {"OnlyTheWholeLastPart", s(Sha256, "  myfox.txt\n", OtherSha256, "  fox.txt.asc\n"), "fox.txt", {}},
    {"OtherFilesOnly", s(Sha256, "  a.iso\n", OtherSha256, "  b.iso\n"), "fox.txt", {}},
    {"ListedTwiceAlike", s(Sha256, "  fox.txt\n", Sha256, "  ./fox.txt\n"), "fox.txt", {sha256()}},
    {"ListedTwiceDifferently", s(Sha256, "  fox.txt\n", OtherSha256, "  fox.txt\n") + s(Md5, "  fox.txt\n"),
     "fox.txt", {md5()}},
    {"DigestOfAnotherLength", s("9e107d9d372bb6826bd81d3542a419d  fox.txt\n"), "fox.txt", {}},
    {"DigestGluedToTheName", s(Md5, "fox.txt\n"), "fox.txt", {}},
    {"NoName", s(Md5, "  \n", Md5, " *\n"), "", {}},
    {"Empty", "", "fox.txt", {}},
};

class ChecksumFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ChecksumFile, GivesTheDigestsListedForTheFile)
{
    const FileCase& c = GetParam();
    const TChecksumList list = ParseChecksumFile(c.text);
    EXPECT_EQ(DigestsFor(list, c.file), c.digests);
    EXPECT_EQ(list.Signed, c.isSigned);
}

INSTANTIATE_TEST_SUITE_P(Support, ChecksumFile, ::testing::ValuesIn(fileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChecksumFileEntries, KeepTheNamesAsListed)
{
    const TChecksumList list = ParseChecksumFile(s(Md5, "  ./dir/fox.txt\n", "SHA256 (b c.iso) = ", Sha256));
    const std::vector<TChecksumEntry> wanted = {{md5(), "./dir/fox.txt"}, {sha256(), "b c.iso"}};
    EXPECT_EQ(list.Entries, wanted);
}

// A line that names nothing is no entry, in either form.
TEST(ChecksumFileEntries, ALineWithAnEmptyNameIsNone)
{
    const std::string lines = std::string("MD5 () = ") + Md5 + "\n" + Md5 + "  \n" + Md5 + " *\n";
    EXPECT_TRUE(ParseChecksumFile(lines).Entries.empty());
}

// Whatever the bytes, reading them ends and gives only well-formed entries.
TEST(ChecksumFileEntries, JunkGivesNothingAndNeverFails)
{
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::string junk(static_cast<std::size_t>(random() % 4096), '\0');
        for (char& c : junk)
            c = static_cast<char>(random());
        const TChecksumList list = ParseChecksumFile(junk);
        for (const TChecksumEntry& entry : list.Entries) {
            EXPECT_FALSE(entry.Name.empty());
            EXPECT_TRUE(DigestOfWord(entry.Digest.Hex).has_value());
        }
    }
    // One endless line of digits, and a megabyte of line ends.
    EXPECT_TRUE(ParseChecksumFile(std::string(1 << 20, 'a')).Entries.empty());
    EXPECT_TRUE(ParseChecksumFile(std::string(1 << 20, '\n')).Entries.empty());
}

}  // namespace
