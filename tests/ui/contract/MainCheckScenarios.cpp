// The main window's checks beside the digest: a digest on the clipboard and
// its mark, the checksum files beside the file, and two files given together.

#include "MainScenario.h"

#include <gtest/gtest.h>

using namespace MainScenarios;

namespace {

// ---- The check against a digest on the clipboard ----------------------------

constexpr TColor MatchGreen{30, 140, 58};
constexpr TColor MismatchRed{208, 40, 40};

struct ClipCheckCase {
    const char* name;
    const char* held;  // nullptr: the window's own copy of this very digest
    const char* mark;  // "none", "match", "mismatch"
    const char* named = "MD5 ";  // how the verdict names the digest's kind
};

class ClipboardCheck : public MainScenario, public ::testing::WithParamInterface<ClipCheckCase> {};

TEST_P(ClipboardCheck, MarksAMatchOrAMismatchBesideTheDigest)
{
    const ClipCheckCase& c = GetParam();
    answer = makeFile("fox.txt", Fox);
    EXPECT_EQ(form->FindComponent("DigestMark"), static_cast<TComponent*>(form->DigestMark));
    if (c.held) {
        Clipboard().SetAsText(c.held);
        // The window takes note of the change before the job starts.
        Driver::Pump();
        ASSERT_TRUE(Driver::WaitUntil([this] { return !form->ReadingClipboardChange(); }));
    } else {
        form->StartBt->Click();
        ASSERT_TRUE(finished());
        Driver::DoubleClick(form->MdLabel);
        ASSERT_EQ(Clipboard().AsText(), FoxDigest);
    }
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), FoxDigest);
    // The label's state and colours are as for any finished job.
    EXPECT_EQ(offered(), Offer::Digest);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->MdLabel->Cursor(), crHandPoint);
    EXPECT_TRUE(Driver::NativeHandCursor(form->MdLabel));
    // The clipboard was only read.
    if (c.held) {
        EXPECT_EQ(Clipboard().AsText(), c.held);
    }

    if (std::string(c.mark) == "none") {
        EXPECT_FALSE(form->DigestMark->Visible());
        EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
        EXPECT_EQ(Driver::NativeHint(form->MdLabel), CopyHint);
        return;
    }
    const bool match = std::string(c.mark) == "match";
    EXPECT_TRUE(form->DigestMark->Visible());
    const std::string hint = CopyHint + "\n" + c.named
                             + (match ? "совпадает с суммой из буфера обмена" : "не совпадает с суммой из буфера обмена");
    EXPECT_EQ(form->MdLabel->Hint(), hint);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), hint);
    // A screen reader says the verdict for the mark.
    EXPECT_EQ(Driver::AccessibleName(form->DigestMark), hint.substr(CopyHint.size() + 1));

    // A check mark in green or a cross in red, in no colour of the label's
    // (the mark's own colour only where pictures show theirs).
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form->DigestMark, match ? MatchGreen : MismatchRed), 10);
    }
    EXPECT_EQ(Driver::PixelsNear(form->DigestMark, match ? MismatchRed : MatchGreen), 0);
    for (const TColor labelColour : {clNavy, clBlue, clPurple})
        EXPECT_EQ(Driver::PixelsNear(form->DigestMark, labelColour), 0);

    // Beside the digest as drawn with the label's real font: over no control,
    // its right edge within a few pixels of the digest's end, just above the
    // label, inside the window.
    const Driver::Rect mark = Driver::Geometry(form->DigestMark);
    const auto overlaps = [](const Driver::Rect& a, const Driver::Rect& b) {
        return a.left < b.right() && b.left < a.right() && a.top < b.top + b.height && b.top < a.top + a.height;
    };
    for (TControl* control : {static_cast<TControl*>(form->MdLabel), static_cast<TControl*>(form->StartBt),
                              static_cast<TControl*>(form->ProdList)})
        EXPECT_FALSE(overlaps(mark, Driver::Geometry(control))) << control->Name();
    EXPECT_GE(mark.left, 0);
    EXPECT_GE(mark.top, 0);
    EXPECT_LE(mark.right(), form->ClientWidth());
    const Driver::Rect label = Driver::Geometry(form->MdLabel);
    const int textWidth = Driver::CaptionWidth(form->MdLabel);
    EXPECT_LE(textWidth, label.width);
    const int textRight = label.left + (label.width + textWidth) / 2;
    EXPECT_LE(std::abs(mark.right() - textRight), 12) << "the digest ends at " << textRight;
    EXPECT_LE(mark.top + mark.height, label.top);
    EXPECT_LE(label.top - (mark.top + mark.height), 3);

    // A copy keeps the mark; a new job clears it at once, and the window's
    // own copy is not checked again.
    Driver::DoubleClick(form->MdLabel);
    EXPECT_TRUE(form->DigestMark->Visible());
    form->StartBt->Click();
    EXPECT_FALSE(form->DigestMark->Visible());
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), FoxDigest);
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
    EXPECT_EQ(Driver::AccessibleName(form->DigestMark), "");
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ClipboardCheck,
    ::testing::Values(ClipCheckCase{"Match", "9e107d9d372bb6826bd81d3542a419d6", "match"},
                      ClipCheckCase{"Mismatch", "d41d8cd98f00b204e9800998ecf8427e", "mismatch"},
                      ClipCheckCase{"UpperCaseDigest", "9E107D9D372BB6826BD81D3542A419D6", "match"},
                      ClipCheckCase{"Md5sumLine", "9e107d9d372bb6826bd81d3542a419d6  fox.txt\n", "match"},
                      ClipCheckCase{"Md5sumBinaryLineCrLf", "9e107d9d372bb6826bd81d3542a419d6 *fox.txt\r\n", "match"},
                      // A line of another file's says nothing of this one.
                      ClipCheckCase{"Md5sumLineOfAnotherFile", "d41d8cd98f00b204e9800998ecf8427e *empty", "none"},
                      ClipCheckCase{"Md5OfAnotherFile", "MD5: d41d8cd98f00b204e9800998ecf8427e", "mismatch"},
                      ClipCheckCase{"NoDigest", "left from before", "none"},
                      ClipCheckCase{"Md5BsdLine", "MD5 (fox.txt) = 9e107d9d372bb6826bd81d3542a419d6", "match"},
                      ClipCheckCase{"Md5InGroups", "9e107d9d 372bb682 6bd81d35 42a419d6", "match"},
                      ClipCheckCase{"Sha1", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", "match", "SHA-1 "},
                      ClipCheckCase{"Sha256", "D7A8FBB307D7809469CA9ABCB0082E4F8D5651E46D3CDB762D02D0BF37C9E592",
                                    "match", "SHA-256 "},
                      ClipCheckCase{"Sha256LineOfAnotherFile",
                                    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 empty", "none"},
                      // A length alone: wrong under every kind of it.
                      ClipCheckCase{"Sha256LengthOfAnotherFile",
                                    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "mismatch",
                                    "SHA-256/SHA3-256 "},
                      ClipCheckCase{"Sha256Labelled",
                                    "sha256:d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592", "match",
                                    "SHA-256 "},
                      ClipCheckCase{"Sha256InGroupsOfFour",
                                    "d7a8:fbb3:07d7:8094:69ca:9abc:b008:2e4f:8d56:51e4:6d3c:db76:2d02:d0bf:37c9:e592",
                                    "match", "SHA-256 "},
                      ClipCheckCase{"Sha512BsdLine",
                                    "SHA512 (fox.txt) = 07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6",
                                    "match", "SHA-512 "},
                      ClipCheckCase{"TheProgramsOwnCopy", nullptr, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// The clipboard is watched: a digest copied after the job ended is checked
// at once, without another click, and a new one replaces the verdict.
TEST_F(MainScenario, ADigestCopiedAfterTheJobIsCheckedAtOnce)
{
    answer = makeFile("fox.txt", Fox);
    ASSERT_TRUE(copied("left from before"));
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_FALSE(form->DigestMark->Visible());

    ASSERT_TRUE(copied(FoxDigest + "  fox.txt"));
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nMD5 совпадает с суммой из буфера обмена");
    ASSERT_TRUE(copied("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nMD5 не совпадает с суммой из буфера обмена");

    // A SHA-256 digest, which this job did not compute: the file is read
    // for it (another file's digest).
    ASSERT_TRUE(copied("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->CheckingDigest(); }));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256/SHA3-256 не совпадает с суммой из буфера обмена");
    // The next job computes them besides MD5, in the same read.
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256/SHA3-256 не совпадает с суммой из буфера обмена");
    ASSERT_TRUE(copied("SHA256 (fox.txt) = d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256 совпадает с суммой из буфера обмена");
    // The label stays as it was: the digest on show is MD5's.
    EXPECT_EQ(shown(), FoxDigest);
    EXPECT_EQ(offered(), Offer::Digest);
}

TEST_F(MainScenario, TheMarkGoesWithANewJobAStopAndAFailure)
{
    const std::string fox = makeFile("fox.txt", Fox);
    Clipboard().SetAsText(FoxDigest);
    answer = fox;
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(form->DigestMark->Visible());

    // A new job clears it at once, and a stop leaves none.
    answer = makeBigFile();
    form->StartBt->Click();
    EXPECT_FALSE(form->DigestMark->Visible());
    ASSERT_TRUE(Driver::WaitUntil([this] { return shown().rfind("обработка: ", 0) == 0; }));
    form->StartBt->Click();
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");

    // A failure leaves none either, whatever the clipboard holds.
    answer = fox;
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(form->DigestMark->Visible());
    answer = dir.FilePath("gone.bin");
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy() && form->StartBt->Caption() == Idle; }, 30000));
    EXPECT_EQ(shown(), "файл не найден");
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    EXPECT_EQ(Clipboard().AsText(), FoxDigest);
}

// ---- The checksum files beside the file ------------------------------------------

struct BesideCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // beside fox.txt: name, content
    const char* mark;                                        // "none", "match", "mismatch"
    std::vector<std::string> lines;                          // the hint's lines after the copy hint
};

// The label's hint and the mark say the verdict: each source's line, and
// "none", "match" or "mismatch", in the mark's colour and its spoken name.
void ExpectVerdict(TMainForm& form, const std::string& mark, const std::vector<std::string>& lines)
{
    std::string hint = CopyHint;
    for (const std::string& line : lines)
        hint += "\n" + line;
    EXPECT_EQ(form.MdLabel->Hint(), hint);
    EXPECT_EQ(Driver::NativeHint(form.MdLabel), hint);
    EXPECT_EQ(form.DigestMark->Visible(), mark != "none");
    if (mark == "none")
        return;
    std::string spoken;
    for (const std::string& line : lines)
        spoken += (spoken.empty() ? "" : "; ") + line;
    EXPECT_EQ(Driver::AccessibleName(form.DigestMark), spoken);
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form.DigestMark, mark == "match" ? MatchGreen : MismatchRed), 10);
    }
    EXPECT_EQ(Driver::PixelsNear(form.DigestMark, mark == "match" ? MismatchRed : MatchGreen), 0);
}

class ChecksumFilesBeside : public MainScenario, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(ChecksumFilesBeside, SayWhetherTheFileIsTheOneTheyList)
{
    const BesideCase& c = GetParam();
    ASSERT_TRUE(copied("no digest here"));
    answer = makeFile("fox.txt", Fox);
    for (const auto& [name, content] : c.files)
        makeFile(name, content);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    // The label is as for any finished job: MD5, ready to copy.
    EXPECT_EQ(shown(), FoxDigest);
    EXPECT_EQ(offered(), Offer::Digest);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    ExpectVerdict(*form, c.mark, c.lines);
}

// A file that takes more than the limit, its first line the right one.
std::string oversizedList()
{
    std::string text = FoxSha256 + "  fox.txt\n";
    while (text.size() <= static_cast<std::size_t>(ChecksumFileLimit))
        text += "# " + std::string(78, '-') + "\n";
    return text;
}

std::string binaryJunk()
{
    std::string junk;
    for (int i = 0; i < 5000; ++i)
        junk += static_cast<char>((i * 7919) % 256);
    return junk + "\n" + FoxSha256;  // a digest with no name is no entry
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ChecksumFilesBeside,
    ::testing::Values(
        BesideCase{"Sha256Sums", {{"SHA256SUMS", EmptySha256 + "  other.iso\n" + FoxSha256 + "  fox.txt\n"}}, "match",
                   {"SHA-256 совпадает с SHA256SUMS"}},
        BesideCase{"Sha256SumsOfAnotherFox", {{"SHA256SUMS", EmptySha256 + " *fox.txt\n"}}, "mismatch",
                   {"SHA-256 не совпадает с SHA256SUMS"}},
        BesideCase{"OwnFileBsdLineCrLfByteOrderMark",
                   {{"fox.txt.SHA256", "\xEF\xBB\xBFSHA256 (fox.txt) = " + FoxSha256 + "\r\n"}}, "match",
                   {"SHA-256 совпадает с fox.txt.SHA256"}},
        BesideCase{"Md5SingleSpaceFirstLine", {{"fox.txt.md5", FoxDigest + " fox.txt"}}, "match",
                   {"MD5 совпадает с fox.txt.md5"}},
        BesideCase{"PathsInTheLines",
                   {{"MD5SUMS", FoxDigest + "  ./downloads/fox.txt\n"},
                    {"SHA1SUMS", FoxSha1 + " *C:\\Users\\me\\fox.txt\r\n"}},
                   "match", {"MD5 совпадает с MD5SUMS", "SHA-1 совпадает с SHA1SUMS"}},
        // The name coreutils escaped holds a backslash: no folder of it.
        BesideCase{"EscapedBackslashNamesAnotherFile",
                   {{"list.md5", "\\" + EmptySha256.substr(0, 32) + "  dir\\\\fox.txt\n"}}, "none", {}},
        BesideCase{"EscapedNameOfTheFile", {{"list.md5", "\\" + FoxDigest + "  fox.txt\n"}}, "match",
                   {"MD5 совпадает с list.md5"}},
        BesideCase{"ClearSigned",
                   {{"SHA512SUMS", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n" + FoxSha512
                                       + "  fox.txt\n-----BEGIN PGP SIGNATURE-----\n\niQIz\n-----END PGP SIGNATURE-----\n"}},
                   "match", {"SHA-512 совпадает с SHA512SUMS", "подпись в SHA512SUMS не проверялась"}},
        BesideCase{"SeveralKindsInOneChecksumFile",
                   {{"CHECKSUM", "SHA1 (fox.txt) = " + FoxSha1 + "\nSHA256 (fox.txt) = " + FoxSha256 + "\n"}},
                   "match", {"SHA-1 и SHA-256 совпадают с CHECKSUM"}},
        BesideCase{"OneKindAgreesAnotherNot",
                   {{"Fedora-CHECKSUM", "MD5 (fox.txt) = " + FoxDigest + "\nSHA256 (fox.txt) = " + EmptySha256 + "\n"}},
                   "mismatch", {"SHA-256 не совпадает с Fedora-CHECKSUM"}},
        BesideCase{"OneFileAgreesAnotherNot",
                   {{"MD5SUMS", FoxDigest + "  fox.txt\n"}, {"SHA256SUMS", EmptySha256 + "  fox.txt\n"}}, "mismatch",
                   {"MD5 совпадает с MD5SUMS", "SHA-256 не совпадает с SHA256SUMS"}},
        BesideCase{"ListedTwiceWithDifferentDigests",
                   {{"SHA256SUMS", FoxSha256 + "  fox.txt\n" + EmptySha256 + "  fox.txt\n"}}, "none",
                   {"в SHA256SUMS две разные суммы файла, и совпадает только одна"}},
        BesideCase{"ListedTwiceMatchingNeither",
                   {{"SHA256SUMS", EmptySha256 + "  fox.txt\n" + std::string(64, 'e') + "  fox.txt\n"}}, "mismatch",
                   {"SHA-256 не совпадает с SHA256SUMS"}},
        // The list's name says the kind of a length SHA-512 shares.
        BesideCase{"Blake2bSums", {{"b2sums.txt", FoxBlake2b + "  fox.txt\n"}}, "match", {"BLAKE2b совпадает с b2sums.txt"}},
        BesideCase{"BareDigestNamedAfterTheFile", {{"fox.txt.sha256", FoxSha256 + "\n"}}, "match",
                   {"SHA-256 совпадает с fox.txt.sha256"}},
        BesideCase{"OnlyOtherFilesListed", {{"SHA256SUMS", EmptySha256 + "  fox.txt.bak\n"}}, "none", {}},
        BesideCase{"NotAChecksumFileName", {{"notes.txt", FoxSha256 + "  fox.txt\n"}}, "none", {}},
        BesideCase{"LargerThanAChecksumFile", {{"SHA256SUMS", oversizedList()}}, "none", {}},
        BesideCase{"BinaryJunk", {{"junk.sha256", binaryJunk()}}, "none", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every source speaks in one verdict: green only when all agree.
TEST_F(MainScenario, TheClipboardAndTheChecksumFilesGiveOneVerdict)
{
    answer = makeFile("fox.txt", Fox);
    makeFile("SHA256SUMS", FoxSha256 + "  fox.txt\n");
    ASSERT_TRUE(copied(FoxSha1));
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(),
              CopyHint + "\nSHA-256 совпадает с SHA256SUMS\nSHA-1 совпадает с суммой из буфера обмена");
    EXPECT_EQ(Driver::AccessibleName(form->DigestMark),
              "SHA-256 совпадает с SHA256SUMS; SHA-1 совпадает с суммой из буфера обмена");
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form->DigestMark, MatchGreen), 10);
    }

    // Another file's digest on the clipboard: the one disagreeing source
    // turns the whole verdict.
    ASSERT_TRUE(copied("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256 совпадает с SHA256SUMS\nMD5 не совпадает с суммой из буфера обмена");
    EXPECT_EQ(Driver::PixelsNear(form->DigestMark, MatchGreen), 0);
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form->DigestMark, MismatchRed), 10);
    }
    // And back.
    ASSERT_TRUE(copied(FoxDigest));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256 совпадает с SHA256SUMS\nMD5 совпадает с суммой из буфера обмена");
    EXPECT_EQ(Driver::PixelsNear(form->DigestMark, MismatchRed), 0);
}

// A SHA digest of a kind the job did not compute, copied after it: the file
// is read again for that digest, the label keeping its digest and state.
TEST_F(MainScenario, ADigestOfAnotherKindCopiedLaterIsCheckedByAnotherRead)
{
    ASSERT_TRUE(copied("no digest here"));
    answer = makeFile("fox.txt", Fox);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    // Copied by the user: the label is purple, and stays so. That copy is
    // a change of the clipboard too, which the desktop may tell of later.
    const int seen = form->ClipboardChangesSeen();
    Driver::DoubleClick(form->MdLabel);
    ASSERT_EQ(offered(), Offer::Copied);
    ASSERT_TRUE(Driver::WaitUntil(
        [&] { return form->ClipboardChangesSeen() > seen && !form->ReadingClipboardChange(); }));

    ASSERT_TRUE(copied("SHA512 (fox.txt) = " + FoxSha512));
    const std::string matches = CopyHint + "\nSHA-512 совпадает с суммой из буфера обмена";
    EXPECT_TRUE(Driver::WaitUntil([&] { return !form->CheckingDigest() && form->MdLabel->Hint() == matches; }));
    EXPECT_EQ(form->MdLabel->Hint(), matches);
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(shown(), FoxDigest);
    EXPECT_EQ(offered(), Offer::Copied);
    EXPECT_EQ(form->MdLabel->FontColor(), clPurple);
    EXPECT_FALSE(form->Busy());

    // Once read, that kind is checked at once, without reading again
    // (labelled: by its length alone it might be SHA3-512 or BLAKE2b too).
    ASSERT_TRUE(copied("SHA-512: cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"));
    EXPECT_FALSE(form->CheckingDigest());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-512 не совпадает с суммой из буфера обмена");
    EXPECT_EQ(dialogs, 1);
}

// The file the digest on show came from, replaced or rewritten after its
// job: a digest copied then is not judged against other bytes beside the
// old digest; the line says so.
class ChangedSinceTheJob : public MainScenario, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChangedSinceTheJob, ADigestCopiedThenIsNotJudged)
{
    ASSERT_TRUE(copied("no digest here"));
    const std::string before = "The quick brown fox jumps over the lazy cog";
    ASSERT_EQ(before.size(), Fox.size());
    answer = makeFile("fox.txt", before);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    const std::string digest = shown();
    ASSERT_EQ(digest, ReferenceMd5(before));
    if (std::string(GetParam()) == "replaced") {
        std::filesystem::rename(FsPath(makeFile("fox.new", Fox)), FsPath(answer));
    } else {
        // Rewritten where it is, of the same size; its time moves on, as a
        // writer's does, however soon the write comes.
        const auto written = std::filesystem::last_write_time(FsPath(answer));
        WriteFile(answer, Fox);
        std::filesystem::last_write_time(FsPath(answer), written + std::chrono::seconds(2));
    }

    ASSERT_TRUE(copied(FoxSha256));
    const std::string changed = CopyHint + "\nпроверка SHA-256, SHA3-256: файл изменился после подсчёта суммы";
    EXPECT_TRUE(Driver::WaitUntil([&] { return !form->CheckingDigest() && form->MdLabel->Hint() == changed; }))
        << form->MdLabel->Hint();
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(shown(), digest);
    EXPECT_TRUE(form->FileDat()->OtherDigests.empty());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ChangedSinceTheJob, ::testing::Values("replaced", "rewritten"),
                         [](const auto& info) { return std::string(info.param); });

class CheckReadStop : public MainScenario, public ::testing::WithParamInterface<const char*> {};

// Stop and Escape end the read, as they end a job, and leave the label as it
// was: no dialog, no new job.
TEST_P(CheckReadStop, EndsTheReadAndLeavesTheLabelAsItWas)
{
    ASSERT_TRUE(copied("no digest here"));
    answer = makeBigFile(false);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    const std::string digest = shown();
    const int threadsBefore = UnnamedThreadCountAtRest();
    ExpectSpeedLine(*form, "");

    // Another file's SHA-256, which the file's own read is for: held an
    // eighth before the file's end, so that the stop comes first on any
    // machine.
    bigHold.emplace("big.bin", BigSize / 8 * 7);
    ASSERT_TRUE(copied(EmptySha256));
    ASSERT_TRUE(form->CheckingDigest());
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    EXPECT_EQ(shown(), digest);
    EXPECT_EQ(offered(), Offer::Digest);
    const std::string reading = CopyHint + "\nпроверка SHA-256, SHA3-256: ";
    EXPECT_EQ(form->MdLabel->Hint().rfind(reading, 0), 0u) << form->MdLabel->Hint();
    // The line above the digest says how fast the check reads. A read that
    // reached the hold before the speed showed posts nothing more: its last
    // report comes again, as often as asked, until it does.
    const auto saysASpeed = [&] {
        if (bigHold->Waited() > 0 && form->MdLabel->Hint().rfind(reading, 0) == 0) {
            const int percent = std::atoi(form->MdLabel->Hint().c_str() + reading.size());
            PostMessage(form->Session().Handle(), CheckProgressMessage, static_cast<WPARAM>(percent), 0);
        }
        return SaysASpeed(form->SpeedLabel->Caption());
    };
    ASSERT_TRUE(Driver::WaitUntil(saysASpeed)) << form->SpeedLabel->Caption();
    ExpectSpeedLine(*form, form->SpeedLabel->Caption());
    EXPECT_EQ(shown(), digest);
    if (std::string(GetParam()) == "Button")
        form->StartBt->Click();
    else
        Driver::PressKey(form->ProdList, vkEscape);
    EXPECT_FALSE(form->CheckingDigest());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(shown(), digest);
    EXPECT_EQ(offered(), Offer::Digest);
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
    EXPECT_FALSE(form->DigestMark->Visible());
    ExpectSpeedLine(*form, "");
    Driver::Settle();
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(shown(), digest);
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
    EXPECT_EQ(form->SpeedLabel->Caption(), "");
    EXPECT_EQ(dialogs, 1);
    // The read's threads end soon after.
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, CheckReadStop, ::testing::Values("Button", "Escape"),
                         [](const auto& info) { return std::string(info.param); });

// ---- Two files -------------------------------------------------------------------

// Two blocks of 128 bytes with one MD5 digest, made so on purpose (Wang and
// Yu, 2004); the second differs from the first in six bytes.
std::string md5Collision(bool second)
{
    static const char* const hex =
        "d131dd02c5e6eec4693d9a0698aff95c2fcab58712467eab4004583eb8fb7f89"
        "55ad340609f4b30283e488832571415a085125e8f7cdc99fd91dbdf280373c5b"
        "d8823e3156348f5bae6dacd436c919c6dd53e2b487da03fd02396306d248cda0"
        "e99f33420f577ee8ce54b67080a80d1ec69821bcb6a8839396f9652b6ff72a70";
    std::string bytes;
    for (int i = 0; i < 128; ++i)
        bytes += static_cast<char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    if (second)
        for (const int at : {19, 45, 59, 83, 109, 123})
            bytes[at] = static_cast<char>(bytes[at] ^ 0x80);
    return bytes;
}

struct PairCase {
    const char* name;
    std::pair<std::string, std::string> first;   // name, content
    std::pair<std::string, std::string> second;  // name, content
    bool secondElsewhere;                        // in a folder of its own
    const char* hashed;                          // the file whose digest the label shows
    const char* mark;
    std::vector<std::string> lines;              // "%first", "%second", "%beside": that file's path
    std::optional<std::pair<std::string, std::string>> beside = std::nullopt;  // beside the hashed file
};

class TwoFiles : public MainScenario, public ::testing::WithParamInterface<std::tuple<PairCase, const char*>> {};

// Dropped together or named together on the command line: compared, or one
// checked against the other when it lists it.
TEST_P(TwoFiles, AreComparedOrOneIsCheckedAgainstTheOther)
{
    const auto& [c, how] = GetParam();
    ASSERT_EQ(md5Collision(false).size(), 128u);
    ASSERT_EQ(ReferenceMd5(md5Collision(false)), ReferenceMd5(md5Collision(true)));
    const std::string first = makeFile(c.first.first, c.first.second);
    std::string folder = dir.Path();
    if (c.secondElsewhere) {
        folder = dir.FilePath("copies");
        std::filesystem::create_directories(FsPath(folder));
    }
    const std::string second = WriteFile(folder + TestPathDelim + c.second.first, c.second.second);
    std::string beside;
    if (c.beside)
        beside = WriteFile((c.hashed == c.first.first ? dir.Path() : folder) + TestPathDelim + c.beside->first,
                           c.beside->second);
    std::vector<std::string> lines = c.lines;
    for (std::string& line : lines)
        for (const auto& [mark, path] : {std::pair{"%first", first}, {"%second", second}, {"%beside", beside}})
            if (const auto at = line.find(mark); at != std::string::npos)
                line.replace(at, std::string(mark).size(), path);
    if (std::string(how) == "Drop") {
        Driver::DragData data;
        data.files = {first, second};
        EXPECT_EQ(Driver::DragAndDrop(form.get(), data, daCopy).drop, daCopy);
    } else {
        form->OpenCommandLine({first, second});
    }
    ASSERT_TRUE(finished());
    // Compared in the job's read: the verdict comes with the digest.
    EXPECT_FALSE(form->CheckingDigest());
    const auto& hashed = c.hashed == c.first.first ? c.first : c.second;
    EXPECT_EQ(shown(), ReferenceMd5(hashed.second));
    EXPECT_EQ(form->FileDat()->FileName, hashed.first);
    EXPECT_EQ(offered(), Offer::Digest);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(dialogs, 0);
    ExpectVerdict(*form, c.mark, lines);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, TwoFiles,
    ::testing::Combine(
        ::testing::Values(
            PairCase{"Equal", {"fox.txt", Fox}, {"copy.txt", Fox}, false, "fox.txt", "match", {"файлы совпадают"}},
            PairCase{"EqualOfOneNameInTwoFolders", {"fox.txt", Fox}, {"fox.txt", Fox}, true, "fox.txt", "match",
                     {"файлы совпадают"}},
            PairCase{"BothEmpty", {"empty.bin", ""}, {"nothing.bin", ""}, false, "empty.bin", "match",
                     {"файлы совпадают"}},
            PairCase{"Different", {"fox.txt", Fox}, {"abc.txt", "abc"}, false, "fox.txt", "mismatch",
                     {"файлы различаются"}},
            // An equal MD5 digest alone is no proof.
            PairCase{"OneMd5TwoSha256", {"a.bin", md5Collision(false)}, {"b.bin", md5Collision(true)}, false, "a.bin",
                     "mismatch", {"файлы различаются"}},
            PairCase{"TheSecondListsTheFirst", {"fox.txt", Fox}, {"sums.txt", FoxSha256 + "  fox.txt\n"}, false,
                     "fox.txt", "match", {"SHA-256 совпадает с sums.txt"}},
            PairCase{"TheFirstListsTheSecond", {"sums.txt", FoxSha256 + "  fox.txt\n"}, {"fox.txt", Fox}, false,
                     "fox.txt", "match", {"SHA-256 совпадает с sums.txt"}},
            PairCase{"AListInAnotherFolder", {"fox.md5", FoxDigest + " *fox.txt\r\n"}, {"fox.txt", Fox}, true,
                     "fox.txt", "match", {"MD5 совпадает с fox.md5"}},
            PairCase{"AListWithAnotherDigest", {"fox.txt", Fox}, {"sums.txt", EmptySha256 + "  fox.txt\n"}, false,
                     "fox.txt", "mismatch", {"SHA-256/SHA3-256 не совпадает с sums.txt"}},
            // The list is beside the file as well: it speaks once.
            PairCase{"AListBesideItToo", {"fox.txt", Fox}, {"SHA256SUMS", FoxSha256 + "  fox.txt\n"}, false,
                     "fox.txt", "match", {"SHA-256 совпадает с SHA256SUMS"}},
            // A list is never a file to compare: one that does not name the
            // file says so, whatever its name or form.
            PairCase{"AListThatNamesAnotherFile", {"fox.txt", Fox}, {"SHA256SUMS", EmptySha256 + "  other.iso\n"},
                     false, "fox.txt", "none", {"SHA256SUMS не называет fox.txt"}},
            PairCase{"AListOfAnyNameThatNamesAnotherFile", {"notes", EmptySha256 + "  other.iso\n"}, {"fox.txt", Fox},
                     true, "fox.txt", "none", {"notes не называет fox.txt"}},
            // The list given says the file does not match; one of the same
            // name beside the file says it does: each speaks, by its place.
            PairCase{"AGivenListAndItsNamesakeBesideTheFile", {"fox.txt", Fox},
                     {"SHA256SUMS", EmptySha256 + "  fox.txt\n"}, true, "fox.txt", "mismatch",
                     {"SHA-256 не совпадает с %second", "SHA-256 совпадает с %beside"},
                     std::pair{"SHA256SUMS", FoxSha256 + "  fox.txt\n"}},
            PairCase{"AGivenListFirstAndItsNamesakeBesideTheFile", {"SHA256SUMS", EmptySha256 + "  fox.txt\n"},
                     {"fox.txt", Fox}, true, "fox.txt", "mismatch", {"SHA-256 не совпадает с %first", "SHA-256 совпадает с %beside"},
                     std::pair{"SHA256SUMS", FoxSha256 + "  fox.txt\n"}}),
        ::testing::Values("Drop", "CommandLine")),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param); });

// A read beside the digest on show for which the system has no thread: its
// line says so, and judges nothing; the window stays ready.
class NoRoomForARead : public MainScenario, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoRoomForARead, SaysSoAndJudgesNothing)
{
    const std::string first = makeFile("fox.txt", Fox);
    const bool check = std::string(GetParam()) == "check";
    std::string line;
    if (check) {
        ASSERT_TRUE(copied("no digest here"));
        answer = first;
        form->StartBt->Click();
        ASSERT_TRUE(finished());
        TThreadStartRefusal refusal(typeid(CMd5Thread));
        ASSERT_TRUE(copied(FoxSha256));
        ASSERT_TRUE(Driver::WaitUntil([&] { return refusal.Refused(); }));
        line = "проверка SHA-256, SHA3-256: недостаточно памяти";
    } else {
        // The comparison's thread in the job's read is refused; the job's
        // digest comes all the same.
        TThreadStartRefusal refusal(typeid(TReadAheadThread));
        form->OpenCommandLine({first, makeFile("other.bin", "other")});
        ASSERT_TRUE(finished());
        ASSERT_TRUE(Driver::WaitUntil([&] { return refusal.Refused(); }));
        line = "сравнение с other.bin: недостаточно памяти";
    }
    Driver::Settle();
    EXPECT_EQ(shown(), FoxDigest);
    EXPECT_FALSE(form->CheckingDigest());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    if (check) {
        EXPECT_EQ(form->FileDat()->OtherDigests.count(TDigestKind::dkSha256), 0u);
    }
    ExpectVerdict(*form, "none", {line});
}

INSTANTIATE_TEST_SUITE_P(MainWindow, NoRoomForARead, ::testing::Values("check", "comparison"),
                         [](const auto& info) { return std::string(info.param); });

// A second file that cannot be read says why, and judges nothing.
TEST_F(MainScenario, ASecondFileThatCannotBeReadSaysWhy)
{
    const std::string first = makeFile("fox.txt", Fox);
    form->OpenCommandLine({first, dir.FilePath("gone.bin")});
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), FoxDigest);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    ExpectVerdict(*form, "none", {"сравнение с gone.bin: файл не найден"});
}

class CompareStop : public MainScenario, public ::testing::WithParamInterface<const char*> {};

// Two large files are compared in the job's read: the label shows the job's
// percentage, and Stop and Escape end the whole of it, the comparison's
// thread included, as they end any job.
TEST_P(CompareStop, EndsTheJobAndItsComparison)
{
    const std::string big = makeBigFile();
    const std::string copy = makeFile("copy.bin", "");
    std::filesystem::resize_file(FsPath(copy), BigSize);
    const int threadsBefore = UnnamedThreadCountAtRest();
    form->OpenCommandLine({big, copy});
    ASSERT_TRUE(Driver::WaitUntil([this] { return shown().rfind("обработка: ", 0) == 0; }));
    EXPECT_TRUE(form->Busy());
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    if (std::string(GetParam()) == "Button")
        form->StartBt->Click();
    else
        Driver::PressKey(form->ProdList, vkEscape);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(form->MdLabel->Hint(), "");
    EXPECT_FALSE(form->DigestMark->Visible());
    ExpectSpeedLine(*form, "");
    Driver::Settle();
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, CompareStop, ::testing::Values("Button", "Escape"),
                         [](const auto& info) { return std::string(info.param); });

// Two equal large files: once the job's digest shows, the comparison has
// said its word, with no read after the job; a SHA digest copied then is
// checked by a read of its own, whose stop leaves that word as it was.
TEST_F(MainScenario, TwoLargeFilesAreComparedInTheJobsRead)
{
    // Some tens of buffers of the read each, sparse where the file system
    // allows.
    constexpr std::int64_t size = 64ll << 20;
    const std::string big = makeFile("big.bin", "");
    std::filesystem::resize_file(FsPath(big), size);
    const std::string copy = makeFile("copy.bin", "");
    std::filesystem::resize_file(FsPath(copy), size);
    form->OpenCommandLine({big, copy});
    ASSERT_TRUE(finished());
    EXPECT_FALSE(form->CheckingDigest());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    ExpectVerdict(*form, "match", {"файлы совпадают"});
    ExpectSpeedLine(*form, "");

    bigHold.emplace("big.bin", size / 8 * 7);
    ASSERT_TRUE(copied(EmptySha256));
    ASSERT_TRUE(form->CheckingDigest());
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    form->StartBt->Click();
    EXPECT_FALSE(form->CheckingDigest());
    ExpectVerdict(*form, "match", {"файлы совпадают"});
    ExpectSpeedLine(*form, "");
}

}  // namespace
