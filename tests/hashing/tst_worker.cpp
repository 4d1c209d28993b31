// The hashing worker over real files: digests, the percentages it posts, its
// stop points, and the files it must refuse.

#include "FileStream.h"
#include "MD5ThUnit.h"
#include "ReferenceMd5.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT ProgressMsg = WM_USER + 2;

class Receiver : public QObject {
public:
    Receiver() : handle(AllocateHWnd(this)) {}
    ~Receiver() override { DeallocateHWnd(handle); }
    bool event(QEvent* e) override
    {
        if (e->type() != TMessageEvent::eventType())
            return QObject::event(e);
        const TMessage& m = static_cast<TMessageEvent*>(e)->Message;
        if (m.Msg == ProgressMsg && m.LParam == 0)
            percents.push_back(static_cast<int>(m.WParam));
        if (onMessage)
            onMessage();
        return true;
    }
    const HWND handle;
    std::vector<int> percents;
    std::function<void()> onMessage;
};

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string referenceDigest(const std::string& path)
{
    return ReferenceMd5OfFile(path);
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// i / n * 100 as x87 extended arithmetic does it, emulated exactly in
// integers: the quotient rounded to a 64-bit significand, the product with
// 100 rounded to a 64-bit significand, the result rounded half to even.
__extension__ typedef unsigned __int128 u128;

// Rounds value / 2^shift to an integer, half to even.
u128 roundShifted(u128 value, int shift)
{
    if (shift <= 0)
        return value << -shift;
    const u128 whole = value >> shift;
    const u128 rest = value - (whole << shift);
    const u128 half = u128(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1)))
        return whole + 1;
    return whole;
}

int bitLength(u128 v)
{
    int bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

int referencePercent(std::uint64_t i, std::uint64_t n)
{
    if (i == 0)
        return 0;
    // quotient = q * 2^-k with 2^63 <= q < 2^64
    int k = 0;
    while ((u128(i) << k) / n < (u128(1) << 63))
        ++k;
    const u128 scaled = u128(i) << k;
    u128 q = scaled / n;
    const u128 rest = scaled % n;
    if (2 * rest > n || (2 * rest == n && (q & 1)))
        ++q;
    if (q == (u128(1) << 64)) {
        q >>= 1;
        --k;
    }
    // product = q * 100 * 2^-k, rounded to 64 significant bits
    const u128 product = q * 100;
    const int drop = std::max(0, bitLength(product) - 64);
    u128 p = roundShifted(product, drop);
    int exponent = drop - k;  // value = p * 2^exponent
    if (bitLength(p) > 64) {
        p >>= 1;
        ++exponent;
    }
    return static_cast<int>(roundShifted(p, -exponent));
}

std::vector<int> expectedPercents(std::uint64_t blocks)
{
    std::vector<int> posted;
    int last = 0;
    for (std::uint64_t i = 0; i < blocks; ++i) {
        const int p = referencePercent(i, blocks);
        if (p != last)
            posted.push_back(last = p);
    }
    return posted;
}

// What a worker reported back of one job.
struct Outcome {
    bool shown = false;  // the digest was handed over
    bool ended = false;  // the end handler ran
    std::exception_ptr failure;
};

// A worker set up as the main window sets it up: self-freeing, at lower
// priority, reporting to the outcome (and its percentages to the receiver).
CMd5Thread* newWorker(TFileDat& job, Outcome& outcome, const Receiver* receiver = nullptr)
{
    auto* worker = new CMd5Thread;
    worker->FFileDat = &job;
    if (receiver) {
        worker->FProgressMsg = ProgressMsg;
        worker->FProgressWnd = receiver->handle;
    }
    worker->FShowDigest = [&outcome] { outcome.shown = true; };
    worker->OnTerminate = [&outcome](TThread* sender) {
        outcome.ended = true;
        outcome.failure = sender->FatalException();
    };
    worker->FreeOnTerminate = true;
    worker->SetPriority(TThreadPriority::tpLower);
    return worker;
}

// The window's way of stopping a worker.
void stopWorker(CMd5Thread* worker)
{
    worker->SetPriority(TThreadPriority::tpNormal);
    worker->FreeOnTerminate = false;
    worker->OnTerminate = nullptr;
    worker->Terminate();
    worker->WaitFor();
    delete worker;
}

}  // namespace

class TstWorker : public QObject {
    Q_OBJECT

private slots:
    void digestThroughTheWorker_data();
    void digestThroughTheWorker();
    void percentMatchesExtendedArithmetic();
    void percentsPostedPerFile_data();
    void percentsPostedPerFile();
    void stoppedBeforeEachStopPointGivesNoDigest_data();
    void stoppedBeforeEachStopPointGivesNoDigest();
    void stopWhileHashingEndsPromptlyWithoutDigest();
    void filesThatCannotBeHashed_data();
    void filesThatCannotBeHashed();
    void fileShortenedWhileHashedGivesNoDigest();
    void fileBeyondFourGibibytesIsHashedWhole();

private:
    QTemporaryDir m_dir;
};

void TstWorker::digestThroughTheWorker_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("folderEndsWithDelimiter");
    const qint64 b = BufSize;
    for (const qint64 size : {qint64(0), qint64(1), qint64(55), qint64(64), b - 1, b, b + 1, 2 * b,
                              3 * b + ScratchSize, qint64(1 << 20) + 3}) {
        QTest::addRow("%lld bytes", size) << size << true;
    }
    QTest::newRow("folder without trailing delimiter") << qint64(1000) << false;
}

void TstWorker::digestThroughTheWorker()
{
    QFETCH(qint64, size);
    QFETCH(bool, folderEndsWithDelimiter);
    const std::string folder = m_dir.path().toStdString() + (folderEndsWithDelimiter ? "/" : "");
    const std::string path = writeFile(m_dir.filePath("digest.bin").toStdString(),
                                       randomBytes(static_cast<std::size_t>(size), static_cast<unsigned>(size)));
    const std::string expected = referenceDigest(path);

    TFileDat job{"digest.bin", folder, ""};
    std::vector<std::string> events;
    auto* worker = new CMd5Thread;
    worker->FFileDat = &job;
    worker->FShowDigest = [&] { events.push_back("show " + job.MD5Str); };
    worker->OnTerminate = [&](TThread*) { events.push_back("end"); };
    worker->FreeOnTerminate = true;
    worker->SetPriority(TThreadPriority::tpLower);
    worker->Resume();
    QTRY_COMPARE(events.size(), std::size_t(2));
    QCOMPARE(events[0], "show " + expected);
    QCOMPARE(events[1], std::string("end"));
    QCOMPARE(job.MD5Str, expected);
}

void TstWorker::percentMatchesExtendedArithmetic()
{
    for (std::uint64_t n = 1; n <= 400; ++n) {
        for (std::uint64_t i = 0; i < n; ++i)
            QCOMPARE(BlockPercent(i, n), referencePercent(i, n));
    }
    std::mt19937_64 random(7);
    for (int k = 0; k < 100000; ++k) {
        const std::uint64_t n = 1 + random() % (std::uint64_t(1) << (1 + random() % 50));
        const std::uint64_t i = random() % n;
        QCOMPARE(BlockPercent(i, n), referencePercent(i, n));
    }
}

void TstWorker::percentsPostedPerFile_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("rest");
    for (const int blocks : {0, 1, 2, 8, 40, 200}) {
        for (const int rest : {0, 1000})
            QTest::addRow("%d blocks, rest %d", blocks, rest) << blocks << rest;
    }
}

void TstWorker::percentsPostedPerFile()
{
    QFETCH(int, blocks);
    QFETCH(int, rest);
    const std::string path = m_dir.filePath("progress.bin").toStdString();
    writeFile(path, std::string(std::size_t(blocks) * BufSize + std::size_t(rest), 'q'));

    Receiver receiver;
    CMd5Thread worker;
    worker.FProgressMsg = ProgressMsg;
    worker.FProgressWnd = receiver.handle;
    QCOMPARE(worker.HashFile(path), upper(referenceDigest(path)));
    QCoreApplication::sendPostedEvents();

    QCOMPARE(receiver.percents, expectedPercents(std::uint64_t(blocks)));
    // The sequences that show the rounding rules at work.
    if (blocks < 2)
        QVERIFY(receiver.percents.empty());
    if (blocks == 2)
        QCOMPARE(receiver.percents, std::vector<int>({50}));
    if (blocks == 8)  // 12.5, 37.5, 62.5 and 87.5 go to the even neighbour
        QCOMPARE(receiver.percents, std::vector<int>({12, 25, 38, 50, 62, 75, 88}));
    if (blocks == 40) {  // block 23 gives 57.5, which rounds to 58
        QVERIFY(std::count(receiver.percents.begin(), receiver.percents.end(), 58) == 1);
        QVERIFY(std::count(receiver.percents.begin(), receiver.percents.end(), 57) == 0);
    }
    if (blocks == 200) {
        // 59 / 200 lies just below 0.295 in 64 bits, so block 59 gives 29 again
        // and posts nothing; the last block gives 100.
        const auto at29 = std::find(receiver.percents.begin(), receiver.percents.end(), 29);
        QVERIFY(at29 != receiver.percents.end() && *(at29 + 1) == 30);
        QCOMPARE(receiver.percents.back(), 100);
        QCOMPARE(BlockPercent(59, 200), 29);
    }
}

void TstWorker::stoppedBeforeEachStopPointGivesNoDigest_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("throughTheThread");
    QTest::newRow("at the start of the thread") << qint64(3 * BufSize) << true;
    QTest::newRow("after a full block") << qint64(8 * BufSize + 5) << false;
    QTest::newRow("before the rest") << qint64(100) << false;
    QTest::newRow("before finishing the digest") << qint64(0) << false;
}

void TstWorker::stoppedBeforeEachStopPointGivesNoDigest()
{
    QFETCH(qint64, size);
    QFETCH(bool, throughTheThread);
    const std::string path = writeFile(m_dir.filePath("stop.bin").toStdString(),
                                       std::string(static_cast<std::size_t>(size), 's'));
    Receiver receiver;
    TFileDat job{"stop.bin", m_dir.path().toStdString(), ""};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome, &receiver);
    worker->FreeOnTerminate = false;  // looked at after its end
    worker->Terminate();
    if (throughTheThread) {
        worker->Resume();
        QTRY_VERIFY(outcome.ended);
        worker->WaitFor();
    } else {
        QCOMPARE(worker->HashFile(path), std::string());
    }
    QCoreApplication::sendPostedEvents();
    QVERIFY(!outcome.shown);
    QCOMPARE(job.MD5Str, std::string());
    QVERIFY(receiver.percents.empty());  // the first block's 0 is never posted
    delete worker;
}

void TstWorker::stopWhileHashingEndsPromptlyWithoutDigest()
{
    // Large and sparse: zeros hash quickly but not instantly.
    const std::string path = m_dir.filePath("large.bin").toStdString();
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, off_t(1) << 30), 0);
        ::close(fd);
    }
    Receiver receiver;
    TFileDat job{"large.bin", m_dir.path().toStdString() + "/", ""};
    Outcome outcome;
    CMd5Thread* worker = newWorker(job, outcome, &receiver);
    worker->Resume();
    QTRY_VERIFY(!receiver.percents.empty());
    QVERIFY(receiver.percents.back() < 100);
    stopWorker(worker);  // WaitFor returning is the promptness being tested
    QCoreApplication::sendPostedEvents();
    QVERIFY(!outcome.shown);
    QVERIFY(!outcome.ended);
    QCOMPARE(job.MD5Str, std::string());
    QVERIFY(receiver.percents.back() < 100);
}

void TstWorker::filesThatCannotBeHashed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("FIFO without a writer") << "fifo";
}

void TstWorker::filesThatCannotBeHashed()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const std::string path = dir.filePath("target").toStdString();
    if (kind == "directory")
        QCOMPARE(::mkdir(path.c_str(), 0700), 0);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);

    TFileDat job{"target", dir.path().toStdString(), ""};
    Outcome outcome;
    newWorker(job, outcome)->Resume();
    QTRY_VERIFY(outcome.ended);
    QVERIFY(!outcome.shown);
    QCOMPARE(job.MD5Str, std::string());
    QVERIFY(outcome.failure);
    QVERIFY_THROWS_EXCEPTION(EFOpenError, std::rethrow_exception(outcome.failure));
}

void TstWorker::fileShortenedWhileHashedGivesNoDigest()
{
    const std::string path = m_dir.filePath("shrinking.bin").toStdString();
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, off_t(1) << 30), 0);
        ::close(fd);
    }
    Receiver receiver;
    receiver.onMessage = [&] {
        if (receiver.percents.size() == 1)
            QCOMPARE(::truncate(path.c_str(), BufSize * 3 + 7), 0);
    };
    TFileDat job{"shrinking.bin", m_dir.path().toStdString(), ""};
    Outcome outcome;
    newWorker(job, outcome, &receiver)->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.ended, 60000);
    QVERIFY(!outcome.shown);
    QCOMPARE(job.MD5Str, std::string());
    QVERIFY_THROWS_EXCEPTION(EReadError, std::rethrow_exception(outcome.failure));
}

void TstWorker::fileBeyondFourGibibytesIsHashedWhole()
{
#ifdef QUORVEL_SANITIZED
    QSKIP("too slow under the sanitizers; the ordinary build runs it");
#endif
    // Sparse, with marks past 4 GiB so that a length or offset that wrapped at
    // 32 bits would change the digest.
    const std::string path = m_dir.filePath("huge.bin").toStdString();
    const off_t size = (off_t(1) << 32) + 12345;
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, size), 0);
        for (const off_t at : {off_t(0), off_t(1) << 31, (off_t(1) << 32) - 3, (off_t(1) << 32) + 100, size - 5})
            QCOMPARE(::pwrite(fd, "mark!", 5, at), ssize_t(5));
        ::close(fd);
    }
    CMd5Thread worker;
    QCOMPARE(worker.HashFile(path), upper(referenceDigest(path)));
    ::unlink(path.c_str());
}

QTEST_GUILESS_MAIN(TstWorker)
#include "tst_worker.moc"
