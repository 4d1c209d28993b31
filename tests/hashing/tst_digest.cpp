// The MD5 operations of the hashing worker against RFC 1321's own test suite
// and against OpenSSL's implementation (libcrypto, used by the tests only).

// The context-level calls (MD5_Init, MD5_Transform) are deprecated in OpenSSL 3
// but are the only way to hand OpenSSL a chosen state and bit count.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "MD5ThUnit.h"

#include <QTest>

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using Digest = std::array<std::uint8_t, 16>;
using Bytes = std::vector<std::uint8_t>;

std::string Hex(const Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (const std::uint8_t byte : digest) {
        s += digits[byte >> 4];
        s += digits[byte & 15];
    }
    return s;
}

Digest OpenSslMd5(const std::uint8_t* data, std::size_t size)
{
    Digest digest{};
    unsigned length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr) != 1 || length != 16)
        qFatal("OpenSSL's MD5 failed");
    return digest;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// A copy of the input placed directly against inaccessible pages on both
// sides, so that a read of a single byte before or after it ends the test.
class GuardedBytes {
public:
    explicit GuardedBytes(const Bytes& bytes)
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t dataPages = (bytes.size() + page - 1) / page;
        m_length = (dataPages + 2) * page;
        void* mapping = mmap(nullptr, m_length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            qFatal("mmap failed");
        m_base = static_cast<std::uint8_t*>(mapping);
        if (dataPages > 0 && mprotect(m_base + page, dataPages * page, PROT_READ | PROT_WRITE) != 0)
            qFatal("mprotect failed");
        m_data = m_base + page + dataPages * page - bytes.size();
        if (!bytes.empty())
            std::memcpy(m_data, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { munmap(m_base, m_length); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const std::uint8_t* data() const { return m_data; }

private:
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_data = nullptr;
    std::size_t m_length = 0;
};

bool ContextsEqual(const TMD5Context& a, const TMD5Context& b)
{
    return std::memcmp(&a, &b, sizeof(TMD5Context)) == 0;
}

bool ContextIsZero(const TMD5Context& context)
{
    const TMD5Context zero{};
    return ContextsEqual(context, zero);
}

// How a message is handed to the digest.
enum class Feed {
    UpdateWhole,       // one MD5Update call
    UpdatePieces,      // MD5Update calls of random sizes, empty ones included
    BufferWhole,       // one MD5UpdateBuffer call
    BufferPieces,      // MD5UpdateBuffer calls of random sizes, across the scratch size
    Mixed,             // the two alternating
};
constexpr Feed allFeeds[] = {Feed::UpdateWhole, Feed::UpdatePieces, Feed::BufferWhole, Feed::BufferPieces,
                             Feed::Mixed};

const char* FeedName(Feed feed)
{
    switch (feed) {
    case Feed::UpdateWhole: return "MD5Update whole";
    case Feed::UpdatePieces: return "MD5Update in pieces";
    case Feed::BufferWhole: return "MD5UpdateBuffer whole";
    case Feed::BufferPieces: return "MD5UpdateBuffer in pieces";
    case Feed::Mixed: return "both, alternating";
    }
    return "?";
}

std::int32_t PieceSize(std::mt19937& random, std::size_t left, bool large)
{
    // Mostly small pieces that straddle the 64-byte buffer in every way, some
    // empty, and (for the scratch path) some beyond the 16,384-byte scratch.
    std::size_t size = 0;
    switch (random() % 4) {
    case 0: size = random() % 3; break;
    case 1: size = random() % 64; break;
    case 2: size = random() % 300; break;
    default: size = large ? random() % 40000 : random() % 5000; break;
    }
    return static_cast<std::int32_t>(std::min(size, left));
}

void FeedMessage(CMd5Thread& worker, TMD5Context& context, const std::uint8_t* data, std::size_t size, Feed feed,
                 std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::size_t at = 0;
    switch (feed) {
    case Feed::UpdateWhole:
        worker.MD5Update(context, data, static_cast<std::int32_t>(size));
        return;
    case Feed::BufferWhole:
        worker.MD5UpdateBuffer(context, data, static_cast<std::int32_t>(size));
        return;
    case Feed::UpdatePieces:
    case Feed::BufferPieces:
    case Feed::Mixed:
        while (at < size || random() % 4 == 0) { // also empty calls at the very end
            const bool viaBuffer = feed == Feed::BufferPieces || (feed == Feed::Mixed && random() % 2);
            const std::int32_t piece = PieceSize(random, size - at, viaBuffer);
            if (viaBuffer)
                worker.MD5UpdateBuffer(context, data + at, piece);
            else
                worker.MD5Update(context, data + at, piece);
            at += static_cast<std::size_t>(piece);
        }
        return;
    }
}

Digest Finish(CMd5Thread& worker, TMD5Context& context)
{
    std::uint8_t digest[16];
    worker.MD5Final(digest, context);
    Digest result;
    std::memcpy(result.data(), digest, 16);
    return result;
}

} // namespace

class TstDigest : public QObject {
    Q_OBJECT

private slots:
    void rfcTestSuite_data();
    void rfcTestSuite();
    void matchesOpenSsl_data();
    void matchesOpenSsl();
    void finalPadding_data();
    void finalPadding();
    void transformMatchesOpenSsl();
    void initResetsContextAndPercent();
    void updateBufferPieces_data();
    void updateBufferPieces();
    void bitCountCarries_data();
    void bitCountCarries();
    void bitCountOfOneLargeCall();
    void negativeCountTakesNothing();
};

// RFC 1321, appendix A.5: the standard's own test suite and its printed results.
void TstDigest::rfcTestSuite_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray("") << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << QByteArray("a") << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("message digest") << QByteArray("message digest") << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("a..z") << QByteArray("abcdefghijklmnopqrstuvwxyz") << "c3fcd3d76192e4007dfb496cca67e13b";
    QTest::newRow("A..Za..z0..9")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << "d174ab98d277d9f5a5611c2c9f419d9f";
    QTest::newRow("8 x 1234567890")
        << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
        << "57edf4a22be3c955ac49da2e2107b67a";
}

void TstDigest::rfcTestSuite()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, expected);

    const Bytes bytes(message.begin(), message.end());
    const GuardedBytes input(bytes);
    // The printed results and OpenSSL must agree, or the reference is broken.
    QCOMPARE(QString::fromStdString(Hex(OpenSslMd5(input.data(), bytes.size()))), expected);

    CMd5Thread worker;
    for (const Feed feed : allFeeds) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            TMD5Context context;
            worker.MD5Init(context);
            FeedMessage(worker, context, input.data(), bytes.size(), feed, seed);
            const std::string got = Hex(Finish(worker, context));
            QVERIFY2(QString::fromStdString(got) == expected,
                     qPrintable(QStringLiteral("%1, seed %2: %3").arg(FeedName(feed)).arg(seed).arg(got.c_str())));
            if (feed == Feed::UpdateWhole || feed == Feed::BufferWhole)
                break; // the seed plays no part
        }
    }
}

// Every length up to a little past two blocks, and random lengths up to a few
// hundred KiB that cross the scratch and read-block sizes, each fed in every
// way, against OpenSSL.
void TstDigest::matchesOpenSsl_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<uint>("seed");

    for (int length = 0; length <= 130; ++length)
        QTest::addRow("length %d", length) << length << uint(1000 + length);
    for (const int length : {16383, 16384, 16385, 31744, 32768, 63488, 65535, 65536, 65537})
        QTest::addRow("length %d", length) << length << uint(length);
    std::mt19937 random(1321);
    for (int i = 0; i < 16; ++i) {
        const int length = static_cast<int>(random() % (400 * 1024));
        QTest::addRow("random length %d", length) << length << uint(random());
    }
}

void TstDigest::matchesOpenSsl()
{
    QFETCH(int, length);
    QFETCH(uint, seed);

    const Bytes bytes = RandomBytes(static_cast<std::size_t>(length), seed);
    const GuardedBytes input(bytes);
    const Digest expected = OpenSslMd5(input.data(), bytes.size());

    CMd5Thread worker;
    for (const Feed feed : allFeeds) {
        TMD5Context context;
        worker.MD5Init(context);
        FeedMessage(worker, context, input.data(), bytes.size(), feed, seed);
        const Digest got = Finish(worker, context);
        QVERIFY2(got == expected, qPrintable(QStringLiteral("%1: %2, expected %3")
                                                 .arg(FeedName(feed), Hex(got).c_str(), Hex(expected).c_str())));
    }
}

// RFC 1321, 3.1: the padding ends 8 bytes short of a block boundary. A
// message of 55 bytes mod 64 has room for the 0x80 and the length in its last
// block; 56 to 63 need one more block, all padding. Messages of 0xFF bytes
// leave stale non-zero bytes in the buffer from the block before, which the
// padding must clear. The context is all zero afterwards either way.
void TstDigest::finalPadding_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ones");

    for (const int blocks : {0, 1, 3}) {
        for (const int rest : {0, 1, 54, 55, 56, 57, 60, 62, 63}) {
            const int length = 64 * blocks + rest;
            QTest::addRow("%d blocks + %d, 0xFF", blocks, rest) << length << true;
            QTest::addRow("%d blocks + %d, random", blocks, rest) << length << false;
        }
    }
}

void TstDigest::finalPadding()
{
    QFETCH(int, length);
    QFETCH(bool, ones);

    Bytes bytes = RandomBytes(static_cast<std::size_t>(length), static_cast<std::uint32_t>(length));
    if (ones)
        std::fill(bytes.begin(), bytes.end(), 0xFF);
    const GuardedBytes input(bytes);

    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    worker.MD5Update(context, input.data(), length);
    const Digest got = Finish(worker, context);

    QCOMPARE(Hex(got), Hex(OpenSslMd5(input.data(), bytes.size())));
    QVERIFY2(ContextIsZero(context), "MD5Final left message bytes or state in the context");
}

// One block from a chosen state, against OpenSSL's block function: the 64
// steps, the little-endian word order and the final additions on their own.
void TstDigest::transformMatchesOpenSsl()
{
    CMd5Thread worker;
    std::mt19937 random(64);
    for (int i = 0; i < 200; ++i) {
        std::uint32_t state[4];
        std::uint8_t block[64];
        for (std::uint32_t& word : state)
            word = static_cast<std::uint32_t>(random());
        for (std::uint8_t& byte : block)
            byte = static_cast<std::uint8_t>(i < 2 ? (i == 0 ? 0x00 : 0xFF) : random());

        MD5_CTX reference;
        MD5_Init(&reference);
        reference.A = state[0];
        reference.B = state[1];
        reference.C = state[2];
        reference.D = state[3];
        MD5_Transform(&reference, block);

        std::uint8_t copy[64];
        std::memcpy(copy, block, 64);
        worker.MD5Transform(state, block);

        QCOMPARE(state[0], static_cast<std::uint32_t>(reference.A));
        QCOMPARE(state[1], static_cast<std::uint32_t>(reference.B));
        QCOMPARE(state[2], static_cast<std::uint32_t>(reference.C));
        QCOMPARE(state[3], static_cast<std::uint32_t>(reference.D));
        QVERIFY2(std::memcmp(copy, block, 64) == 0, "the transform wrote into its block");
    }
}

void TstDigest::initResetsContextAndPercent()
{
    CMd5Thread worker;
    worker.FLastPercent = 57;
    TMD5Context context;
    std::memset(&context, 0xA5, sizeof context);

    worker.MD5Init(context);

    QCOMPARE(worker.FLastPercent, 0);
    // RFC 1321, 3.3: A = 01 23 45 67, B = 89 ab cd ef, C = fe dc ba 98,
    // D = 76 54 32 10, low-order bytes first.
    TMD5Context expected{};
    expected.State[0] = 0x67452301;
    expected.State[1] = 0xefcdab89;
    expected.State[2] = 0x98badcfe;
    expected.State[3] = 0x10325476;
    QVERIFY2(ContextsEqual(context, expected), "MD5Init left bytes of the old context");

    // An initialised context holds the empty message.
    QCOMPARE(Hex(Finish(worker, context)), Hex(OpenSslMd5(nullptr, 0)));
}

// MD5UpdateBuffer against MD5Update fed the same bytes, from an empty buffer
// and from one with bytes waiting: the same state, count and waiting bytes,
// nothing read outside the source (it lies between inaccessible pages), and a
// count of 0 changes nothing at all.
void TstDigest::updateBufferPieces_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("waiting");

    for (const int waiting : {0, 5, 63}) {
        for (const int count : {0, 1, 63, 16383, 16384, 16385, 31744, 32768, 32769, 49152, 65636}) {
            QTest::addRow("%d after %d", count, waiting) << count << waiting;
        }
    }
}

void TstDigest::updateBufferPieces()
{
    QFETCH(int, count);
    QFETCH(int, waiting);

    const Bytes prefix = RandomBytes(static_cast<std::size_t>(waiting), 7);
    const Bytes bytes = RandomBytes(static_cast<std::size_t>(count), static_cast<std::uint32_t>(count));
    const GuardedBytes input(bytes);

    CMd5Thread worker;
    TMD5Context viaBuffer;
    worker.MD5Init(viaBuffer);
    worker.MD5Update(viaBuffer, prefix.data(), waiting);
    const TMD5Context before = viaBuffer;
    TMD5Context viaUpdate = viaBuffer;

    worker.MD5UpdateBuffer(viaBuffer, input.data(), count);
    // Fed the way the scratch area splits it: pieces of 16,384 and the rest.
    for (int at = 0; at < count; at += ScratchSize)
        worker.MD5Update(viaUpdate, input.data() + at, std::min(ScratchSize, count - at));

    QVERIFY2(ContextsEqual(viaBuffer, viaUpdate), "MD5UpdateBuffer differs from MD5Update fed the same");
    if (count == 0)
        QVERIFY2(ContextsEqual(viaBuffer, before), "an empty MD5UpdateBuffer changed the context");

    // Independently of MD5Update: the bit count, and the message's last bytes
    // waiting at the start of the buffer.
    const std::uint64_t bits = 8 * static_cast<std::uint64_t>(waiting + count);
    QCOMPARE(viaBuffer.Count[0], static_cast<std::uint32_t>(bits));
    QCOMPARE(viaBuffer.Count[1], static_cast<std::uint32_t>(bits >> 32));
    Bytes message = prefix;
    message.insert(message.end(), bytes.begin(), bytes.end());
    const std::size_t left = message.size() % 64;
    QVERIFY(left == 0 || std::memcmp(viaBuffer.Buffer, message.data() + message.size() - left, left) == 0);

    QCOMPARE(Hex(Finish(worker, viaBuffer)), Hex(OpenSslMd5(message.data(), message.size())));
}

// RFC 1321, 3.2: the length is a 64-bit count of bits, so inputs of 512 MiB
// and more carry into the high word. The context is set just short of the
// carry (a count that keeps the same bytes waiting in the buffer), OpenSSL's
// context the same way, and both are fed the same bytes across it.
void TstDigest::bitCountCarries_data()
{
    QTest::addColumn<uint>("low");
    QTest::addColumn<uint>("high");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("tail");
    QTest::addColumn<bool>("viaBuffer");

    QTest::addColumn<bool>("carries");

    QTest::newRow("carry, MD5Update") << 0xFFFFFE00u << 0u << 0 << 64 << false << true;
    QTest::newRow("carry inside a block") << 0xFFFFFE00u << 0u << 10 << 100 << false << true;
    QTest::newRow("carry, MD5UpdateBuffer") << 0xFFFF0000u << 0u << 3 << 40000 << true << true;
    QTest::newRow("just short of it") << 0xFFFFF000u << 5u << 0 << 63 << false << false;
    QTest::newRow("high word already set") << 0xFFFFFC00u << 0x12345678u << 20 << 200 << true << true;
    QTest::newRow("2^64 bits wrap to 0") << 0xFFFFFE00u << 0xFFFFFFFFu << 0 << 100 << false << true;
}

void TstDigest::bitCountCarries()
{
    QFETCH(uint, low);
    QFETCH(uint, high);
    QFETCH(int, waiting);
    QFETCH(int, tail);
    QFETCH(bool, viaBuffer);
    QFETCH(bool, carries);

    const Bytes head = RandomBytes(static_cast<std::size_t>(200 + waiting), 11);
    const Bytes rest = RandomBytes(static_cast<std::size_t>(tail), 12);

    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    worker.MD5Update(context, head.data(), static_cast<std::int32_t>(head.size()));
    MD5_CTX reference;
    MD5_Init(&reference);
    MD5_Update(&reference, head.data(), head.size());

    // The bytes waiting in the buffer are given by the count mod 512 bits, so
    // the new count must keep it.
    const std::uint32_t waitingBits = 8 * static_cast<std::uint32_t>(head.size() % 64);
    QCOMPARE(low % 512, 0u);
    context.Count[0] = low + waitingBits;
    context.Count[1] = high;
    reference.Nl = low + waitingBits;
    reference.Nh = high;
    const std::uint64_t start = (std::uint64_t(high) << 32) + low + waitingBits;

    if (viaBuffer)
        worker.MD5UpdateBuffer(context, rest.data(), tail);
    else
        worker.MD5Update(context, rest.data(), tail);
    MD5_Update(&reference, rest.data(), rest.size());

    const std::uint64_t end = start + 8 * static_cast<std::uint64_t>(tail); // modulo 2^64
    QCOMPARE(context.Count[0], static_cast<std::uint32_t>(end));
    QCOMPARE(context.Count[1], static_cast<std::uint32_t>(end >> 32));
    QCOMPARE(context.Count[1] != high, carries); // the row tests what it says

    Digest expected;
    MD5_Final(expected.data(), &reference);
    QCOMPARE(Hex(Finish(worker, context)), Hex(expected));
}

// One MD5Update call of 512 MiB or more adds to the high word of the count
// directly (count shifted right by 29), besides any carry out of the low word.
// The bytes are zero pages of an untouched mapping, so the call costs time
// (about a second) but no memory.
void TstDigest::bitCountOfOneLargeCall()
{
    constexpr std::size_t size = (std::size_t(1) << 29) + 100;
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    QVERIFY(mapping != MAP_FAILED);

    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    const Bytes head = RandomBytes(10, 13);
    worker.MD5Update(context, head.data(), 10);
    context.Count[0] = 0xFFFFFE00u + 80; // 10 bytes waiting, close to the carry
    context.Count[1] = 7;
    worker.MD5Update(context, static_cast<const std::uint8_t*>(mapping), static_cast<std::int32_t>(size));
    munmap(mapping, size);

    const std::uint64_t end = (std::uint64_t(7) << 32) + 0xFFFFFE00u + 80 + 8 * std::uint64_t(size);
    QCOMPARE(context.Count[0], static_cast<std::uint32_t>(end));
    QCOMPARE(context.Count[1], static_cast<std::uint32_t>(end >> 32));
    QCOMPARE(context.Count[1], 9u); // one from the shifted count, one carried
    // The waiting bytes: the last 110 mod 64 = 46 bytes of the input, zeros.
    const std::uint8_t zeros[46] = {};
    QVERIFY(std::memcmp(context.Buffer, zeros, sizeof zeros) == 0);
}

// A negative count is a caller's fault; taken as it stands it would corrupt
// the bit count and copy a wrapped length. It takes nothing instead.
void TstDigest::negativeCountTakesNothing()
{
    const Bytes bytes = RandomBytes(100, 21);
    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    worker.MD5Update(context, bytes.data(), 37);
    const TMD5Context before = context;

    for (const std::int32_t count : {-1, -64, -16384, std::numeric_limits<std::int32_t>::min()}) {
        worker.MD5Update(context, bytes.data(), count);
        worker.MD5UpdateBuffer(context, bytes.data(), count);
        QVERIFY2(ContextsEqual(context, before), qPrintable(QStringLiteral("count %1").arg(count)));
    }
    QCOMPARE(Hex(Finish(worker, context)), Hex(OpenSslMd5(bytes.data(), 37)));
}

QTEST_GUILESS_MAIN(TstDigest)
#include "tst_digest.moc"
