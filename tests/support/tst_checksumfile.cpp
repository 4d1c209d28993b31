// Checksum files as downloads publish them: every line form the sum tools
// write, the wrappers and noise around the lines, and which digests a file
// gets from them, among the traps other checkers fell into.

#include "ChecksumFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* Md5 = "9e107d9d372bb6826bd81d3542a419d6";
constexpr const char* Sha1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
constexpr const char* Sha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
constexpr const char* OtherSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

constexpr const char* Sha512 =
    "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6";

TFoundDigest md5(const char* hex = Md5)
{
    return {{TDigestKind::dkMd5}, hex};
}

// What a list's name or a tag calls SHA-256.
TFoundDigest sha256(const char* hex = Sha256)
{
    return {{TDigestKind::dkSha256}, hex};
}

// What only its length speaks of.
TFoundDigest any256(const char* hex = Sha256)
{
    return {{TDigestKind::dkSha256, TDigestKind::dkSha3_256}, hex};
}

TFoundDigest of(TDigestKind kind, const char* hex)
{
    return {{kind}, hex};
}

// UTF-16 little endian with its byte-order mark, as PowerShell 5.1 saves
// text; ASCII only.
std::string utf16le(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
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
    {"Tab", s(Sha256, "\tfox.txt\n"), "fox.txt", {any256()}},
    {"TrailingSpaces", s(Sha256, "  fox.txt  \t\n"), "fox.txt", {any256()}},
    {"ShasumUniversalMode", s(Sha256, " ^fox.txt\n"), "fox.txt", {any256()}},
    {"UpperCaseDigest", s("9E107D9D372BB6826BD81D3542A419D6  fox.txt"), "fox.txt", {md5()}},
    {"NameWithSpaces", s(Sha256, "  my fox file.txt\n"), "my fox file.txt", {any256()}},
    {"EscapedNameWithALineFeed", s("\\", Md5, "  a\\nb.txt\n"), "a\nb.txt", {md5()}},
    // coreutils escapes a backslash that is a character of the name: it
    // separates no folder.
    {"EscapedBackslashIsNoSeparator", s("\\", Md5, "  dir\\\\fox.txt\n"), "fox.txt", {}},
    {"EscapedBackslashIsOfTheName", s("\\", Md5, "  dir\\\\fox.txt\n"), "dir\\fox.txt", {md5()}},
    {"TaggedAndEscaped", s("\\SHA256 (a\\nb.txt) = ", Sha256, "\n"), "a\nb.txt", {sha256()}},
    // A place below the list's folder speaks before a name alone.
    {"TwoFoldersOneName", s(Sha256, "  darwin-arm64/fox.txt\n", OtherSha256, "  linux-amd64/fox.txt\n"), "fox.txt",
     {any256(), any256(OtherSha256)}},
    {"BadEscapeIsNoLine", s("\\", Md5, "  a\\qb.txt\n"), "a\\qb.txt", {}},
    {"BsdTagLine", s("SHA256 (fox.txt) = ", Sha256, "\n"), "fox.txt", {sha256()}},
    {"BsdTagOfAnotherLength", s("SHA1 (fox.txt) = ", Sha256, "\n"), "fox.txt", {}},
    {"BsdNameWithParentheses", s("MD5 (fox (1).txt) = ", Md5), "fox (1).txt", {md5()}},
    {"BsdBlake2b", s("BLAKE2b (fox.txt) = ", Sha512, "\n"), "fox.txt", {of(TDigestKind::dkBlake2b, Sha512)}},
    {"OpenSsl3", s("SHA2-256(fox.txt)= ", Sha256, "\n"), "fox.txt", {sha256()}},
    {"OpenSsl1", s("SHA256(fox.txt)= ", Sha256, "\n"), "fox.txt", {sha256()}},
    {"OpenSslSha3", s("SHA3-256(fox.txt)= ", Sha256, "\n"), "fox.txt", {of(TDigestKind::dkSha3_256, Sha256)}},
    {"SeveralKindsInOneFile", s("MD5 (fox.txt) = ", Md5, "\n") + s(Sha1, "  fox.txt\n") + s(Sha256, " *fox.txt\n"),
     "fox.txt", {md5(), of(TDigestKind::dkSha1, Sha1), any256()}},
    {"CrLfLineEnds", s(OtherSha256, "  empty.txt\r\n", Sha256, "  fox.txt\r\n"), "fox.txt", {any256()}},
    {"NulLineEnds", s(OtherSha256, "  empty.txt") + '\0' + s(Sha256, "  fox.txt") + '\0', "fox.txt", {any256()}},
    {"ByteOrderMarkBeforeTheFirstLine", s("\xEF\xBB\xBF", Sha256, "  fox.txt\n"), "fox.txt", {any256()}},
    {"Utf16WithItsMark", utf16le(s(Sha256, "  fox.txt\r\n")), "fox.txt", {any256()}},
    {"FirstLineWithoutEnd", s(Sha256, "  fox.txt"), "fox.txt", {any256()}},
    {"CommentsAndEmptyLines", s("# SHA256 checksums\n\n", Sha256, "  fox.txt\n\n# end\n"), "fox.txt",
     {sha256()}},
    {"SectionHeaders", s("# BLAKE2B HASH\n", Sha512, "  fox.txt\n") + s("# SHA512 HASH\n", Sha512, "  fox.txt\n"),
     "fox.txt", {of(TDigestKind::dkBlake2b, Sha512), of(TDigestKind::dkSha512, Sha512)}},
    {"Certutil", s("SHA256 hash of C:\\Users\\me\\fox.txt:\r\n", Sha256, "\r\nCertUtil: -hashfile command completed successfully.\r\n"),
     "fox.txt", {sha256()}},
    {"CertutilSpacedPairs", s("SHA1 hash of file fox.txt:\r\n2f d4 e1 c6 7a 2d 28 fc ed 84 9e e1 bb 76 e7 39 1b 93 eb 12\r\n"),
     "fox.txt", {of(TDigestKind::dkSha1, Sha1)}},
    {"GetFileHashTable",
     utf16le(s("\r\nAlgorithm       Hash                                                                   Path\r\n"
               "---------       ----                                                                   ----\r\n"
               "SHA256          D7A8FBB307D7809469CA9ABCB0082E4F8D5651E46D3CDB762D02D0BF37C9E592       C:\\dl\\fox.txt\r\n")),
     "fox.txt", {sha256()}},
    {"GetFileHashList",
     s("Algorithm : SHA256\r\nHash      : D7A8FBB307D7809469CA9ABCB0082E4F8D5651E46D3CDB762D02D0BF37C9E592\r\n"
       "Path      : C:\\dl\\fox.txt\r\n"),
     "fox.txt", {sha256()}},
    {"SevenZipTable",
     s("SHA256                                                               Size  Name\n"
       "---------------------------------------------------------------- -------- ------------\n",
       Sha256, "       43  fox.txt\n---------------------------------------------------------------- -------- ------------\n")
         + s(Sha256, "       43\n\nSize: 43\nSHA256 for data:              ", Sha256, "\n"),
     "fox.txt", {sha256()}},
    {"GpgPrintMd",
     s("fox.txt: D7A8FBB3 07D78094 69CA9ABC B0082E4F 8D5651E4 6D3CDB76\n         2D02D0BF 37C9E592\n"), "fox.txt",
     {any256()}},
    {"GpgPrintMdMd5", s("fox.txt: 9E 10 7D 9D 37 2B B6 82  6B D8 1D 35 42 A4 19 D6\n"), "fox.txt", {md5()}},
    {"Hashdeep",
     s("%%%% HASHDEEP-1.0\n%%%% size,md5,sha256,filename\n## Invoked from: /home/me\n## $ hashdeep fox.txt\n##\n43,", Md5,
       ",") + s(Sha256, ",/home/me/fox.txt\n"),
     "fox.txt", {md5(), sha256()}},
    {"BareDigestIsNoEntryOfANamedFile", s(Sha256, "\n"), "fox.txt", {}},
    {"ClearSigned", signedFile, "fox.txt", {any256()}, true},
    {"ClearSignedDashEscapedLine", signedFile, "empty.txt", {any256(OtherSha256)}, true},
    {"SignatureIsNoLine", signedFile, "iQIzBAEBCAAdFiEE", {}, true},
    {"AbsolutePath", s(Sha256, "  /srv/pub/fox.txt\n"), "fox.txt", {any256()}},
    {"WindowsPath", s(Sha256, " *C:\\downloads\\fox.txt\r\n"), "fox.txt", {any256()}},
    {"DotSlash", s(Sha256, "  ./fox.txt\n"), "fox.txt", {any256()}},
    {"OnlyTheWholeLastPart", s(Sha256, "  myfox.txt\n", OtherSha256, "  fox.txt.asc\n"), "fox.txt", {}},
    {"OtherFilesOnly", s(Sha256, "  a.iso\n", OtherSha256, "  b.iso\n"), "fox.txt", {}},
    {"ListedTwiceAlike", s(Sha256, "  fox.txt\n", Sha256, "  ./fox.txt\n"), "fox.txt", {any256()}},
    // Both kept: which one speaks for the file is the caller's to judge.
    {"ListedTwiceDifferently", s(Sha256, "  fox.txt\n", OtherSha256, "  fox.txt\n") + s(Md5, "  fox.txt\n"),
     "fox.txt", {any256(), any256(OtherSha256), md5()}},
    {"DigestOfAnotherLength", s("9e107d9d372bb6826bd81d3542a419d  fox.txt\n"), "fox.txt", {}},
    {"DigestGluedToTheName", s(Md5, "fox.txt\n"), "fox.txt", {}},
    {"NoName", s(Md5, " *\n"), "", {}},
    {"Empty", "", "fox.txt", {}},
};

class ChecksumFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ChecksumFile, GivesTheDigestsListedForTheFile)
{
    const FileCase& c = GetParam();
    const TChecksumList list = ParseChecksumFile(c.text);
    EXPECT_EQ(DigestsFor(list, c.file), c.digests);
    // Fed a byte at a time, the same.
    TChecksumReader reader;
    for (const char byte : c.text)
        reader.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(reader.End().Entries, list.Entries);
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

// A tag that names nothing, or a mode with no name after it, is no entry; a
// digest alone on its line is one of no name, which a list named after the
// file gives it.
TEST(ChecksumFileEntries, ALineWithAnEmptyNameIsNoneButADigestAloneIs)
{
    EXPECT_TRUE(ParseChecksumFile(s("MD5 () = ", Md5, "\n") + s(Md5, " *\n")).Entries.empty());
    const TChecksumList alone = ParseChecksumFile(s(Sha256, "\n"), "fox.txt.sha256");
    ASSERT_EQ(alone.Entries, (std::vector<TChecksumEntry>{{sha256(), ""}}));
    EXPECT_EQ(DigestsFor(alone, "fox.txt", true), (std::vector<TFoundDigest>{sha256()}));
    EXPECT_TRUE(DigestsFor(alone, "fox.txt", false).empty());
}

// The list's own name says the kind of the digests no tag names, when the
// length is that kind's.
TEST(ChecksumFileEntries, TheListsNameSaysTheKind)
{
    const std::string line = s(Sha512, "  fox.txt\n");
    EXPECT_EQ(ParseChecksumFile(line, "b2sums.txt").Entries.front().Digest, of(TDigestKind::dkBlake2b, Sha512));
    EXPECT_EQ(ParseChecksumFile(line, "SHA512SUMS").Entries.front().Digest, of(TDigestKind::dkSha512, Sha512));
    EXPECT_EQ(ParseChecksumFile(line, "fox.txt.sha3-512").Entries.front().Digest,
              of(TDigestKind::dkSha3_512, Sha512));
    EXPECT_EQ(ParseChecksumFile(line, "CHECKSUM").Entries.front().Digest.Kinds.size(), 3u);
    // A name of another length's kind says nothing of these.
    EXPECT_EQ(ParseChecksumFile(line, "SHA256SUMS").Entries.front().Digest.Kinds.size(), 3u);
}

struct NameCase {
    const char* entry;
    TListName is;
    std::optional<TDigestKind> kind;
};

TEST(ChecksumFileNames, WhatANameBesideTheFileSaysItIs)
{
    using L = TListName;
    using K = TDigestKind;
    const NameCase cases[] = {
        {"SHA256SUMS", L::lnList, K::dkSha256},
        {"SHA512SUMS.txt", L::lnList, K::dkSha512},
        {"MD5SUMS", L::lnList, K::dkMd5},
        {"sha256sums.txt", L::lnList, K::dkSha256},
        {"sha256sum.txt", L::lnList, K::dkSha256},
        {"SHASUMS256.txt", L::lnList, K::dkSha256},
        {"b2sums.txt", L::lnList, K::dkBlake2b},
        {"checksums.txt", L::lnList, std::nullopt},
        {"tool_1.2.0_checksums.txt", L::lnList, std::nullopt},
        {"tool_1.2.0_SHA256SUMS", L::lnList, K::dkSha256},
        {"CHECKSUM.SHA256-FreeBSD-14.0-RELEASE-amd64", L::lnList, K::dkSha256},
        {"SHA256", L::lnList, K::dkSha256},
        {"CHECKSUM", L::lnList, std::nullopt},
        {"other.iso.sha256", L::lnList, K::dkSha256},
        {"image.iso.sha256", L::lnNamedAfterFile, K::dkSha256},
        {"image.iso.SHA256SUM", L::lnNamedAfterFile, K::dkSha256},
        {"image.iso.sha3-256", L::lnNamedAfterFile, K::dkSha3_256},
        {"image.iso.CHECKSUM", L::lnNamedAfterFile, std::nullopt},
        {"image.iso.DIGESTS", L::lnNamedAfterFile, std::nullopt},
        {"image.iso.DIGEST", L::lnNamedAfterFile, std::nullopt},
        {"image.iso-SHA512SUM.txt", L::lnNamedAfterFile, K::dkSha512},
        {"image.iso.sha256.txt", L::lnNamedAfterFile, K::dkSha256},
        {"image.iso.md5", L::lnNamedAfterFile, K::dkMd5},
        // Signatures and downloads of their own.
        {"image.iso.asc", L::lnNone, std::nullopt},
        {"SHA256SUMS.gpg", L::lnNone, std::nullopt},
        {"sha256-tool.zip", L::lnNone, std::nullopt},
        {"image.iso", L::lnNone, std::nullopt},
        {"image.iso.part", L::lnNone, std::nullopt},
        {"readme.txt", L::lnNone, std::nullopt},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(ListNameOf(c.entry, "image.iso"), c.is) << c.entry;
        if (c.is != L::lnNone) {
            EXPECT_EQ(KindOfListName(c.entry, "image.iso"), c.kind) << c.entry;
        }
    }
}

// The file's place below the list's folder picks its entry among those of
// its name; a form of the names besides their bytes, when given, counts.
TEST(ChecksumFileEntries, ThePlaceBeforeTheNameAndTheNamesNormalForm)
{
    const TChecksumList list =
        ParseChecksumFile(s(Sha256, "  darwin-arm64/fox.txt\n", OtherSha256, "  ./linux-amd64/fox.txt\n"));
    EXPECT_EQ(DigestsFor(list, TFileNaming{"fox.txt", "linux-amd64/fox.txt"}), (std::vector<TFoundDigest>{any256(OtherSha256)}));
    // A place the list does not name: the name alone, both entries.
    EXPECT_EQ(DigestsFor(list, TFileNaming{"fox.txt", "fox.txt"}).size(), 2u);
    // A list made on Windows separates with backslashes.
    EXPECT_EQ(DigestsFor(ParseChecksumFile(s(Sha256, " *linux-amd64\\fox.txt\r\n")), TFileNaming{"fox.txt", "linux-amd64/fox.txt"}),
              (std::vector<TFoundDigest>{any256()}));
    // "e" and a combining acute accent, against the composed letter.
    const TChecksumList decomposed = ParseChecksumFile(s(Sha256, "  cre\xCC\x81me.txt\n"));
    const auto composedForm = [](std::string_view name) {
        std::string out(name);
        const std::size_t at = out.find("e\xCC\x81");
        if (at != std::string::npos)
            out.replace(at, 3, "\xC3\xA9");
        return out;
    };
    EXPECT_TRUE(DigestsFor(decomposed, TFileNaming{"cr\xC3\xA9me.txt", "cr\xC3\xA9me.txt"}).empty());
    EXPECT_EQ(DigestsFor(decomposed, TFileNaming{"cr\xC3\xA9me.txt", "cr\xC3\xA9me.txt", composedForm}),
              (std::vector<TFoundDigest>{any256()}));
}

// Read piece by piece, whatever the pieces, a list reads as it does whole,
// and keeps only the entries asked for.
TEST(ChecksumFileEntries, ReadAsAStreamAndKeepingOnlyWhatIsAsked)
{
    const std::string text = utf16le(s("# SHA512 HASH\r\n", Sha512, "  fox.txt\r\n") + s(Md5, "  other.txt\r\n"));
    const TChecksumList whole = ParseChecksumFile(text);
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7)}) {
        TChecksumReader reader;
        for (std::size_t at = 0; at < text.size(); at += piece)
            reader.Feed(std::string_view(text).substr(at, piece));
        EXPECT_EQ(reader.End().Entries, whole.Entries) << piece;
    }
    TChecksumReader only({}, [](std::string_view name) { return name == "fox.txt"; });
    only.Feed(text);
    EXPECT_EQ(only.End().Entries, (std::vector<TChecksumEntry>{{of(TDigestKind::dkSha512, Sha512), "fox.txt"}}));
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
            EXPECT_TRUE(DigestOfWord(entry.Digest.Hex).has_value());
        }
    }
    // One endless line of digits, a line just too long with a digest at its
    // start, and a megabyte of line ends.
    EXPECT_TRUE(ParseChecksumFile(std::string(1 << 20, 'a')).Entries.empty());
    EXPECT_TRUE(ParseChecksumFile(s(Md5, "  ") + std::string(ChecksumLineLimit, 'x')).Entries.empty());
    EXPECT_TRUE(ParseChecksumFile(std::string(1 << 20, '\n')).Entries.empty());
}

}  // namespace
