// What is checked of a digest on show, with no window: the checksum files'
// lines, the clipboard's digest checked at once or by a read of the file for
// a kind the job did not compute, the comparison with a second file, Stop,
// a new job, and what the one who shows it is told. The job's digest is
// given as a job leaves it (the record, the file as the job found it), and
// the reads run over small files.

#include "CheckSession.h"
#include "FileStream.h"
#include "MD5ThUnit.h"
#include "MessagePump.h"
#include "ReadHold.h"
#include "ReferenceMd5.h"
#include "ReferenceDigest.h"
#include "SideDigest.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string Fox = "The quick brown fox jumps over the lazy dog";
const std::string Cog = "The quick brown fox jumps over the lazy cog";

// Whoever shows the session, noting what it is told.
class NotedView final : public TCheckSessionView {
public:
    int verdictChanges = 0;
    int readsChanges = 0;
    std::vector<std::string> speeds;
    const TCheckSession* session = nullptr;
    // The lines on show after each change of the verdict.
    std::vector<std::vector<std::string>> shown;

    void VerdictChanged() override
    {
        ++verdictChanges;
        shown.push_back(session->Verdict().Lines());
    }
    void SpeedChanged(const std::string& text) override { speeds.push_back(text); }
    void ReadsChanged() override { ++readsChanges; }
};

class CheckSession : public ::testing::Test {
protected:
    TempDir dir;
    NotedView view;
    std::unique_ptr<TCheckSession> session;

    void SetUp() override
    {
        session = std::make_unique<TCheckSession>(view);
        view.session = session.get();
    }

    // A job on the file, maybe with a second file, as the window runs it:
    // planned by the session, the plan settled as the worker settles it
    // before its read, and ended with the record holding the MD5 digest and
    // the SHA kinds the read computed, the file as the job found it.
    std::shared_ptr<TFileDat> shown(const std::string& path, const std::string& bytes,
                                    std::optional<std::string> second = std::nullopt)
    {
        CMd5Thread worker;  // never started: the test is its thread
        session->PlanJob(worker, path, std::move(second));
        const CMd5Thread::TReadPlan plan = worker.FPlanRead();
        auto record = std::make_shared<TFileDat>();
        record->FileName = ExtractFileName(path);
        record->FilePath = ExtractFilePath(path);
        record->MD5Str = ReferenceMd5(bytes);
        for (const TDigestKind kind : worker.FSideKinds)
            record->OtherDigests[kind] = ReferenceDigest(kind, bytes);
        for (const TDigestKind kind : plan.More)
            record->OtherDigests[kind] = ReferenceDigest(kind, bytes);
        worker.FResult.Identity = TFileStream(path, fmOpenRead | fmShareDenyWrite).Identity();
        if (plan.CompareWith)
            worker.FResult.Comparison = compared(bytes, *plan.CompareWith);
        session->JobDigestShown(&worker);
        session->DigestOnShow(record);
        return record;
    }
    // What the worker's comparison finds, as a test finds it.
    static TComparison compared(const std::string& bytes, const std::string& second)
    {
        if (!std::filesystem::exists(FsPath(second)))
            return {false, std::make_exception_ptr(EStreamError(TStreamFailure::sfNotFound, second))};
        std::ifstream in(FsPath(second), std::ios::binary);
        const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return {theirs == bytes, nullptr};
    }
    bool readsOver()
    {
        return WaitUntil([this] { return !session->Reading(); }, std::chrono::seconds(60));
    }
    std::vector<std::string> lines() const { return session->Verdict().Lines(); }
};

TEST_F(CheckSession, TheListsOfThePlanSpeakOnceTheDigestIsOnShow)
{
    const std::string path = WriteFile(dir.FilePath("fox.txt"), Fox);
    WriteFile(dir.FilePath("SHA256SUMS"), ReferenceDigest(TDigestKind::dkSha256, Fox) + "  fox.txt\n");
    WriteFile(dir.FilePath("fox.txt.md5"), ReferenceMd5(Cog) + "  fox.txt\n");
    EXPECT_FALSE(session->OnShow());
    const auto record = shown(path, Fox);
    // The lists' kinds were computed in the job's read.
    EXPECT_EQ(record->OtherDigests.count(TDigestKind::dkSha256), 1u);
    EXPECT_TRUE(session->OnShow());
    EXPECT_EQ(lines(), (std::vector<std::string>{"MD5 не совпадает с fox.txt.md5", "SHA-256 совпадает с SHA256SUMS"}));
    EXPECT_TRUE(session->Verdict().Judged());
    EXPECT_FALSE(session->Verdict().Agrees());
    EXPECT_EQ(view.verdictChanges, 1);
    EXPECT_FALSE(session->Reading());
}

// At once, for the kinds the job computed; the window's own copy of the
// digest on show says nothing of the file.
TEST_F(CheckSession, TheClipboardsDigestOfAComputedKindIsCheckedAtOnce)
{
    const std::string path = WriteFile(dir.FilePath("fox.txt"), Fox);
    shown(path, Fox);
    session->Copied(ReferenceMd5(Fox));
    session->ClipboardHolds(ReferenceMd5(Fox));
    EXPECT_TRUE(lines().empty());
    session->ClipboardHolds(ReferenceMd5(Cog));
    EXPECT_EQ(lines(), (std::vector<std::string>{"MD5 не совпадает с суммой из буфера обмена"}));
    session->ClipboardHolds(ReferenceMd5(Fox) + "\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"MD5 совпадает с суммой из буфера обмена"}));
    EXPECT_TRUE(session->Verdict().Agrees());
    // Text with no digest changes nothing.
    session->ClipboardHolds("no digest here");
    EXPECT_EQ(lines(), (std::vector<std::string>{"MD5 совпадает с суммой из буфера обмена"}));
    EXPECT_FALSE(session->Reading());
}

// The kind of the digest the clipboard holds as a job starts is computed in
// the job's read, and checked at once when the digest is on show.
TEST_F(CheckSession, TheClipboardsKindIsComputedInTheJobsRead)
{
    const std::string path = WriteFile(dir.FilePath("fox.txt"), Fox);
    const std::string sha1 = ReferenceDigest(TDigestKind::dkSha1, Fox);
    session->ClipboardHolds(sha1);
    const auto record = shown(path, Fox);
    EXPECT_EQ(record->OtherDigests.count(TDigestKind::dkSha1), 1u);
    session->ClipboardHolds(sha1);
    EXPECT_FALSE(session->Reading());
    EXPECT_EQ(lines(), (std::vector<std::string>{"SHA-1 совпадает с суммой из буфера обмена"}));
    // Text with no digest asks for nothing more in the next job.
    session->ClipboardHolds(std::string("no digest"));
    EXPECT_TRUE(shown(path, Fox)->OtherDigests.empty());
    session->ClipboardHolds(std::nullopt);
    EXPECT_TRUE(shown(path, Fox)->OtherDigests.empty());
}

// A kind the job did not compute: the file is read again for it, the line
// says how far the read has got, and then what the digest says.
TEST_F(CheckSession, AKindTheJobDidNotComputeIsCheckedByAReadOfItsOwn)
{
    const std::string bytes(3 * 31744 + 5, 'f');
    const std::string path = WriteFile(dir.FilePath("file.bin"), bytes);
    const auto record = shown(path, bytes);
    session->ClipboardHolds(ReferenceDigest(TDigestKind::dkSha512, bytes));
    ASSERT_TRUE(session->Reading());
    EXPECT_TRUE(session->CheckingDigest());
    EXPECT_EQ(view.readsChanges, 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"проверка SHA-512, SHA3-512, BLAKE2b: 0%"}));
    EXPECT_FALSE(session->Verdict().Judged());
    ASSERT_TRUE(readsOver());
    EXPECT_EQ(view.readsChanges, 2);
    EXPECT_EQ(lines(), (std::vector<std::string>{"SHA-512 совпадает с суммой из буфера обмена"}));
    EXPECT_TRUE(session->Verdict().Agrees());
    // The record the job left holds the digest from now on: another text of
    // that kind is checked at once.
    EXPECT_EQ(record->OtherDigests.at(TDigestKind::dkSha512), ReferenceDigest(TDigestKind::dkSha512, bytes));
    session->ClipboardHolds(ReferenceDigest(TDigestKind::dkSha512, Fox));
    EXPECT_FALSE(session->Reading());
    EXPECT_EQ(lines(), (std::vector<std::string>{"SHA-512/SHA3-512/BLAKE2b не совпадает с суммой из буфера обмена"}));
    // The speed line followed the read, and is empty once it ended.
    ASSERT_FALSE(view.speeds.empty());
    EXPECT_EQ(view.speeds.back(), "");
}

// The file replaced after its job: the read judges nothing beside the old
// digest, and says why.
TEST_F(CheckSession, AReadOfAFileReplacedSinceTheJobJudgesNothing)
{
    const std::string path = WriteFile(dir.FilePath("fox.txt"), Cog);
    shown(path, Cog);
    std::filesystem::rename(FsPath(WriteFile(dir.FilePath("fox.new"), Fox)), FsPath(path));
    session->ClipboardHolds(ReferenceDigest(TDigestKind::dkSha256, Fox));
    ASSERT_TRUE(readsOver());
    EXPECT_EQ(lines(), (std::vector<std::string>{"проверка SHA-256, SHA3-256: файл изменился после подсчёта суммы"}));
    EXPECT_FALSE(session->Verdict().Judged());
}

struct SecondCase {
    const char* name;
    const char* secondBytes;  // null: no such file
    const char* line;
    std::optional<bool> same;
};

const SecondCase secondCases[] = {
    {"equal", "The quick brown fox jumps over the lazy dog", "файлы совпадают", true},
    {"different", "The quick brown fox jumps over the lazy cog", "файлы различаются", false},
    {"missing", nullptr, "сравнение с second.bin: файл не найден", std::nullopt},
};

class SecondFile : public CheckSession, public ::testing::WithParamInterface<SecondCase> {};

TEST_P(SecondFile, SaysWithTheDigestWhetherItIsTheSame)
{
    const std::string path = WriteFile(dir.FilePath("fox.txt"), Fox);
    const std::string second = dir.FilePath("second.bin");
    if (GetParam().secondBytes)
        WriteFile(second, GetParam().secondBytes);
    shown(path, Fox, second);
    // Compared in the job's read: the verdict comes with the digest.
    EXPECT_FALSE(session->Reading());
    EXPECT_EQ(lines(), (std::vector<std::string>{GetParam().line}));
    EXPECT_EQ(session->Verdict().Judged(), GetParam().same.has_value());
    if (GetParam().same) {
        EXPECT_EQ(session->Verdict().Agrees(), *GetParam().same);
    }
}

INSTANTIATE_TEST_SUITE_P(CheckSession, SecondFile, ::testing::ValuesIn(secondCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stop ends a read beside the digest: its line goes, and nothing it would
// have said comes later. A new job (Reset) lets every read go and leaves
// nothing on show, so that the clipboard says nothing until the next digest.
TEST_F(CheckSession, StopAndANewJobEndTheReadsBesideTheDigest)
{
    const std::string bytes(4 * 31744, 'h');
    const std::string path = WriteFile(dir.FilePath("held.bin"), bytes);
    shown(path, bytes);
    session->ClipboardHolds(ReferenceMd5(bytes));
    TReadHold hold("held.bin", 31744);
    session->ClipboardHolds(ReferenceDigest(TDigestKind::dkSha256, bytes));
    ASSERT_TRUE(session->Reading());
    ASSERT_TRUE(WaitUntil([&] { return hold.Waited() > 0; }));
    session->StopReads();
    EXPECT_FALSE(session->Reading());
    EXPECT_EQ(view.readsChanges, 2);
    // The clipboard's line was the read's; with the read gone, nothing.
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(view.speeds.back(), "");
    hold.Release();
    ProcessPostedMessages();
    EXPECT_TRUE(lines().empty());

    session->ClipboardHolds(ReferenceDigest(TDigestKind::dkSha256, bytes));
    ASSERT_TRUE(session->Reading());
    session->Reset();
    EXPECT_FALSE(session->Reading());
    EXPECT_FALSE(session->OnShow());
    EXPECT_TRUE(lines().empty());
    session->ClipboardHolds(ReferenceMd5(bytes));
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(session->Reading());
}

}  // namespace
