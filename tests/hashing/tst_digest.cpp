// The MD5 operations of the hashing worker against RFC 1321's own test suite
// and against an independent implementation (OpenSSL's on Linux, Windows' own
// on Windows; see ReferenceMd5.h), used by the tests only; then each block
// kernel through them, and how the kernel in use is chosen.

#include "MD5Kernel.h"
#include "MD5ThUnit.h"

#include "ReferenceMd5.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include "TestWin32.h"
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// The reference's digest, as hex: it must be 32 digits, or the reference
// itself failed.
std::string ReferenceHex(const std::uint8_t* data, std::size_t size)
{
    const std::string digest = ReferenceMd5(data, size);
    EXPECT_EQ(digest.size(), 32u) << "the reference MD5 failed";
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

// Pages of memory that end the test when touched, and pages that may be read
// (and written while being filled).
#ifdef _WIN32
std::size_t PageSize()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}
std::uint8_t* MapNoAccess(std::size_t length)
{
    return static_cast<std::uint8_t*>(VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
}
bool AllowReadWrite(std::uint8_t* at, std::size_t length)
{
    DWORD old;
    return VirtualProtect(at, length, PAGE_READWRITE, &old) != 0;
}
void Unmap(void* base, std::size_t)
{
    VirtualFree(base, 0, MEM_RELEASE);
}
// Zero pages that cost no memory until touched (they are only read).
const std::uint8_t* MapZeros(std::size_t length)
{
    return static_cast<const std::uint8_t*>(VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY));
}
#else
std::size_t PageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
std::uint8_t* MapNoAccess(std::size_t length)
{
    void* mapping = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapping == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(mapping);
}
bool AllowReadWrite(std::uint8_t* at, std::size_t length)
{
    return mprotect(at, length, PROT_READ | PROT_WRITE) == 0;
}
void Unmap(void* base, std::size_t length)
{
    munmap(base, length);
}
const std::uint8_t* MapZeros(std::size_t length)
{
    void* mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return mapping == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(mapping);
}
#endif

// A copy of the input placed directly against inaccessible pages on both
// sides, so that a read of a single byte before or after it ends the test.
class GuardedBytes {
public:
    explicit GuardedBytes(const Bytes& bytes)
    {
        const std::size_t page = PageSize();
        const std::size_t dataPages = (bytes.size() + page - 1) / page;
        m_length = (dataPages + 2) * page;
        m_base = MapNoAccess(m_length);
        if (!m_base)
            throw std::runtime_error("cannot map guarded pages");
        if (dataPages > 0 && !AllowReadWrite(m_base + page, dataPages * page))
            throw std::runtime_error("cannot open guarded pages for the data");
        m_data = m_base + page + dataPages * page - bytes.size();
        if (!bytes.empty())
            std::memcpy(m_data, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { Unmap(m_base, m_length); }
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

// RFC 1321, appendix A.5: the standard's own test suite and its printed results.
struct RfcCase {
    const char* name;
    const char* message;
    const char* expected;
};

void PrintTo(const RfcCase& c, std::ostream* out)
{
    *out << c.name;
}

const RfcCase rfcCases[] = {
    {"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"AtoZ", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"EightTimes1234567890",
     "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class RfcTestSuite : public ::testing::TestWithParam<RfcCase> {};

TEST_P(RfcTestSuite, InEveryFeed)
{
    const RfcCase& c = GetParam();
    const Bytes bytes(c.message, c.message + std::strlen(c.message));
    const GuardedBytes input(bytes);
    // The printed results and the reference must agree, or the reference is broken.
    ASSERT_EQ(ReferenceHex(input.data(), bytes.size()), c.expected);

    CMd5Thread worker;
    for (const Feed feed : allFeeds) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            TMD5Context context;
            worker.MD5Init(context);
            FeedMessage(worker, context, input.data(), bytes.size(), feed, seed);
            EXPECT_EQ(Hex(Finish(worker, context)), c.expected) << FeedName(feed) << ", seed " << seed;
            if (feed == Feed::UpdateWhole || feed == Feed::BufferWhole)
                break; // the seed plays no part
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Digest, RfcTestSuite, ::testing::ValuesIn(rfcCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every length up to a little past two blocks, and random lengths up to a few
// hundred KiB that cross the scratch and read-block sizes, each fed in every
// way, against the reference.
struct LengthCase {
    int length;
    std::uint32_t seed;
};

void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << "length " << c.length << ", seed " << c.seed;
}

std::vector<LengthCase> lengthCases()
{
    std::vector<LengthCase> cases;
    for (int length = 0; length <= 130; ++length)
        cases.push_back({length, std::uint32_t(1000 + length)});
    for (const int length : {16383, 16384, 16385, 31744, 32768, 63488, 65535, 65536, 65537})
        cases.push_back({length, std::uint32_t(length)});
    std::mt19937 random(1321);
    for (int i = 0; i < 16; ++i) {
        const int length = static_cast<int>(random() % (400 * 1024));
        cases.push_back({length, std::uint32_t(random())});
    }
    return cases;
}

class MatchesReference : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MatchesReference, InEveryFeed)
{
    const auto [length, seed] = GetParam();
    const Bytes bytes = RandomBytes(static_cast<std::size_t>(length), seed);
    const GuardedBytes input(bytes);
    const std::string expected = ReferenceHex(input.data(), bytes.size());

    CMd5Thread worker;
    for (const Feed feed : allFeeds) {
        TMD5Context context;
        worker.MD5Init(context);
        FeedMessage(worker, context, input.data(), bytes.size(), feed, seed);
        EXPECT_EQ(Hex(Finish(worker, context)), expected) << FeedName(feed);
    }
}

INSTANTIATE_TEST_SUITE_P(Digest, MatchesReference, ::testing::ValuesIn(lengthCases()),
                         [](const auto& info) { return "Length" + std::to_string(info.param.length); });

// RFC 1321, 3.1: the padding ends 8 bytes short of a block boundary. A
// message of 55 bytes mod 64 has room for the 0x80 and the length in its last
// block; 56 to 63 need one more block, all padding. Messages of 0xFF bytes
// leave stale non-zero bytes in the buffer from the block before, which the
// padding must clear. The context is all zero afterwards either way.
TEST(Digest, FinalPadding)
{
    for (const int blocks : {0, 1, 3}) {
        for (const int rest : {0, 1, 54, 55, 56, 57, 60, 62, 63}) {
            for (const bool ones : {true, false}) {
                const int length = 64 * blocks + rest;
                SCOPED_TRACE(::testing::Message() << blocks << " blocks + " << rest << (ones ? ", 0xFF" : ", random"));
                Bytes bytes = RandomBytes(static_cast<std::size_t>(length), static_cast<std::uint32_t>(length));
                if (ones)
                    std::fill(bytes.begin(), bytes.end(), 0xFF);
                const GuardedBytes input(bytes);

                CMd5Thread worker;
                TMD5Context context;
                worker.MD5Init(context);
                worker.MD5Update(context, input.data(), length);
                const Digest got = Finish(worker, context);

                EXPECT_EQ(Hex(got), ReferenceHex(input.data(), bytes.size()));
                EXPECT_TRUE(ContextIsZero(context)) << "MD5Final left message bytes or state in the context";
            }
        }
    }
}

// One block from a chosen state, against the reference's block function: the
// 64 steps, the little-endian word order and the final additions on their own.
TEST(Digest, TransformMatchesReference)
{
    CMd5Thread worker;
    std::mt19937 random(64);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        std::uint32_t state[4];
        std::uint8_t block[64];
        for (std::uint32_t& word : state)
            word = static_cast<std::uint32_t>(random());
        for (std::uint8_t& byte : block)
            byte = static_cast<std::uint8_t>(i < 2 ? (i == 0 ? 0x00 : 0xFF) : random());

        // From a chosen state with no bytes waiting, one whole block is one
        // transform.
        ReferenceMd5Context reference;
        reference.SetState({state[0], state[1], state[2], state[3]});
        reference.SetBitCount(0, 0);
        reference.Update(block, 64);

        std::uint8_t copy[64];
        std::memcpy(copy, block, 64);
        worker.MD5Transform(state, block);

        const std::array<std::uint32_t, 4> expected = reference.State();
        EXPECT_EQ(state[0], expected[0]);
        EXPECT_EQ(state[1], expected[1]);
        EXPECT_EQ(state[2], expected[2]);
        EXPECT_EQ(state[3], expected[3]);
        EXPECT_EQ(std::memcmp(copy, block, 64), 0) << "the transform wrote into its block";
    }
}

TEST(Digest, InitResetsContextAndPercent)
{
    CMd5Thread worker;
    worker.FLastPercent = 57;
    TMD5Context context;
    std::memset(&context, 0xA5, sizeof context);

    worker.MD5Init(context);

    EXPECT_EQ(worker.FLastPercent, 0);
    // RFC 1321, 3.3: A = 01 23 45 67, B = 89 ab cd ef, C = fe dc ba 98,
    // D = 76 54 32 10, low-order bytes first.
    TMD5Context expected{};
    expected.State[0] = 0x67452301;
    expected.State[1] = 0xefcdab89;
    expected.State[2] = 0x98badcfe;
    expected.State[3] = 0x10325476;
    EXPECT_TRUE(ContextsEqual(context, expected)) << "MD5Init left bytes of the old context";

    // An initialised context holds the empty message.
    EXPECT_EQ(Hex(Finish(worker, context)), ReferenceHex(nullptr, 0));
}

// MD5UpdateBuffer against MD5Update fed the same bytes, from an empty buffer
// and from one with bytes waiting: the same state, count and waiting bytes,
// nothing read outside the source (it lies between inaccessible pages), and a
// count of 0 changes nothing at all.
TEST(Digest, UpdateBufferPieces)
{
    for (const int waiting : {0, 5, 63}) {
        for (const int count : {0, 1, 63, 16383, 16384, 16385, 31744, 32768, 32769, 49152, 65636}) {
            SCOPED_TRACE(::testing::Message() << count << " after " << waiting);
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

            EXPECT_TRUE(ContextsEqual(viaBuffer, viaUpdate)) << "MD5UpdateBuffer differs from MD5Update fed the same";
            if (count == 0) {
                EXPECT_TRUE(ContextsEqual(viaBuffer, before)) << "an empty MD5UpdateBuffer changed the context";
            }

            // Independently of MD5Update: the bit count, and the message's last bytes
            // waiting at the start of the buffer.
            const std::uint64_t bits = 8 * static_cast<std::uint64_t>(waiting + count);
            EXPECT_EQ(viaBuffer.Count[0], static_cast<std::uint32_t>(bits));
            EXPECT_EQ(viaBuffer.Count[1], static_cast<std::uint32_t>(bits >> 32));
            Bytes message = prefix;
            message.insert(message.end(), bytes.begin(), bytes.end());
            const std::size_t left = message.size() % 64;
            EXPECT_TRUE(left == 0 || std::memcmp(viaBuffer.Buffer, message.data() + message.size() - left, left) == 0);

            EXPECT_EQ(Hex(Finish(worker, viaBuffer)), ReferenceHex(message.data(), message.size()));
        }
    }
}

// RFC 1321, 3.2: the length is a 64-bit count of bits, so inputs of 512 MiB
// and more carry into the high word. The context is set just short of the
// carry (a count that keeps the same bytes waiting in the buffer), the
// reference's context the same way, and both are fed the same bytes across it.
struct CarryCase {
    const char* name;
    std::uint32_t low;
    std::uint32_t high;
    int waiting;
    int tail;
    bool viaBuffer;
    bool carries;
};

void PrintTo(const CarryCase& c, std::ostream* out)
{
    *out << c.name;
}

const CarryCase carryCases[] = {
    {"CarryMD5Update", 0xFFFFFE00u, 0u, 0, 64, false, true},
    {"CarryInsideABlock", 0xFFFFFE00u, 0u, 10, 100, false, true},
    {"CarryMD5UpdateBuffer", 0xFFFF0000u, 0u, 3, 40000, true, true},
    {"JustShortOfIt", 0xFFFFF000u, 5u, 0, 63, false, false},
    {"HighWordAlreadySet", 0xFFFFFC00u, 0x12345678u, 20, 200, true, true},
    {"TwoToThe64BitsWrapToZero", 0xFFFFFE00u, 0xFFFFFFFFu, 0, 100, false, true},
};

class BitCountCarries : public ::testing::TestWithParam<CarryCase> {};

TEST_P(BitCountCarries, IntoTheHighWord)
{
    const CarryCase& c = GetParam();
    const Bytes head = RandomBytes(static_cast<std::size_t>(200 + c.waiting), 11);
    const Bytes rest = RandomBytes(static_cast<std::size_t>(c.tail), 12);

    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    worker.MD5Update(context, head.data(), static_cast<std::int32_t>(head.size()));
    ReferenceMd5Context reference;
    reference.Update(head.data(), head.size());

    // The bytes waiting in the buffer are given by the count mod 512 bits, so
    // the new count must keep it.
    const std::uint32_t waitingBits = 8 * static_cast<std::uint32_t>(head.size() % 64);
    ASSERT_EQ(c.low % 512, 0u);
    context.Count[0] = c.low + waitingBits;
    context.Count[1] = c.high;
    reference.SetBitCount(c.low + waitingBits, c.high);
    const std::uint64_t start = (std::uint64_t(c.high) << 32) + c.low + waitingBits;

    if (c.viaBuffer)
        worker.MD5UpdateBuffer(context, rest.data(), c.tail);
    else
        worker.MD5Update(context, rest.data(), c.tail);
    reference.Update(rest.data(), rest.size());

    const std::uint64_t end = start + 8 * static_cast<std::uint64_t>(c.tail); // modulo 2^64
    EXPECT_EQ(context.Count[0], static_cast<std::uint32_t>(end));
    EXPECT_EQ(context.Count[1], static_cast<std::uint32_t>(end >> 32));
    EXPECT_EQ(context.Count[1] != c.high, c.carries); // the row tests what it says

    const std::array<std::uint8_t, 16> expected = reference.Final();
    Digest expectedDigest;
    std::copy(expected.begin(), expected.end(), expectedDigest.begin());
    EXPECT_EQ(Hex(Finish(worker, context)), Hex(expectedDigest));
}

INSTANTIATE_TEST_SUITE_P(Digest, BitCountCarries, ::testing::ValuesIn(carryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One MD5Update call of 512 MiB or more adds to the high word of the count
// directly (count shifted right by 29), besides any carry out of the low word.
// The bytes are zero pages of an untouched mapping, so the call costs time
// (about a second) but no memory.
TEST(Digest, BitCountOfOneLargeCall)
{
    constexpr std::size_t size = (std::size_t(1) << 29) + 100;
    const std::uint8_t* zeros = MapZeros(size);
    ASSERT_NE(zeros, nullptr);

    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    const Bytes head = RandomBytes(10, 13);
    worker.MD5Update(context, head.data(), 10);
    context.Count[0] = 0xFFFFFE00u + 80; // 10 bytes waiting, close to the carry
    context.Count[1] = 7;
    worker.MD5Update(context, zeros, static_cast<std::int32_t>(size));
    Unmap(const_cast<std::uint8_t*>(zeros), size);

    const std::uint64_t end = (std::uint64_t(7) << 32) + 0xFFFFFE00u + 80 + 8 * std::uint64_t(size);
    EXPECT_EQ(context.Count[0], static_cast<std::uint32_t>(end));
    EXPECT_EQ(context.Count[1], static_cast<std::uint32_t>(end >> 32));
    EXPECT_EQ(context.Count[1], 9u); // one from the shifted count, one carried
    // The waiting bytes: the last 110 mod 64 = 46 bytes of the input, zeros.
    const std::uint8_t noBytes[46] = {};
    EXPECT_EQ(std::memcmp(context.Buffer, noBytes, sizeof noBytes), 0);
}

// A negative count is a caller's fault; taken as it stands it would corrupt
// the bit count and copy a wrapped length. It takes nothing instead.
TEST(Digest, NegativeCountTakesNothing)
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
        EXPECT_TRUE(ContextsEqual(context, before)) << "count " << count;
    }
    EXPECT_EQ(Hex(Finish(worker, context)), ReferenceHex(bytes.data(), 37));
}

// The block kernels. Each one the digest can use, the AVX-512VL kernel's own
// steps over the emulated lane (which runs on any processor), and the kernel
// this machine chose, each through MD5Update, MD5UpdateBuffer and
// MD5Transform as the worker calls them.
enum class KernelUnderTest { Scalar, Avx512Vl, EmulatedLane, Chosen };

const char* KernelUnderTestName(KernelUnderTest kernel)
{
    switch (kernel) {
    case KernelUnderTest::Scalar: return "Scalar";
    case KernelUnderTest::Avx512Vl: return "Avx512Vl";
    case KernelUnderTest::EmulatedLane: return "EmulatedLane";
    case KernelUnderTest::Chosen: return "Chosen";
    }
    return "?";
}

void PrintTo(KernelUnderTest kernel, std::ostream* out)
{
    *out << KernelUnderTestName(kernel);
}

// Puts the kernel under test in use for one test, and the one in use before
// back afterwards.
class EachKernel : public ::testing::TestWithParam<KernelUnderTest> {
protected:
    void SetUp() override
    {
        switch (GetParam()) {
        case KernelUnderTest::Scalar:
            ASSERT_TRUE(ForceMd5Kernel(TMd5Kernel::mkScalar));
            ASSERT_EQ(&Md5KernelOpsInUse(), &md5ScalarOps);
            break;
        case KernelUnderTest::Avx512Vl:
            if (!Md5KernelAvailable(TMd5Kernel::mkAvx512Vl))
                GTEST_SKIP() << "this processor or its system cannot run AVX-512VL (AVX512F, AVX512VL, and the "
                                "opmask and zmm state in XCR0); EmulatedLane checks the same steps";
            ASSERT_TRUE(ForceMd5Kernel(TMd5Kernel::mkAvx512Vl));
            ASSERT_EQ(&Md5KernelOpsInUse(), Md5KernelOps(TMd5Kernel::mkAvx512Vl));
            break;
        case KernelUnderTest::EmulatedLane:
            ForceMd5KernelOps(md5EmulatedLaneOps);
            ASSERT_EQ(&Md5KernelOpsInUse(), &md5EmulatedLaneOps);
            break;
        case KernelUnderTest::Chosen:
            ASSERT_TRUE(Md5KernelAvailable(m_before));
            ASSERT_EQ(&Md5KernelOpsInUse(), Md5KernelOps(m_before));
            break;
        }
    }
    void TearDown() override { EXPECT_TRUE(ForceMd5Kernel(m_before)); }

    const TMd5Kernel m_before = Md5KernelInUse();
};

// Every length from 0 to 1,024 bytes, each between inaccessible pages, in one
// MD5Update call and in one MD5UpdateBuffer call.
TEST_P(EachKernel, EveryLengthUpTo1024)
{
    const Bytes message = RandomBytes(1024, 1024);
    CMd5Thread worker;
    for (std::size_t length = 0; length <= message.size(); ++length) {
        const GuardedBytes input(Bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(length)));
        const std::string expected = ReferenceHex(input.data(), length);
        for (const Feed feed : {Feed::UpdateWhole, Feed::BufferWhole}) {
            TMD5Context context;
            worker.MD5Init(context);
            FeedMessage(worker, context, input.data(), length, feed, 0);
            EXPECT_EQ(Hex(Finish(worker, context)), expected) << "length " << length << ", " << FeedName(feed);
        }
    }
}

// Inputs of a few MiB of odd lengths, in every feed: long runs of blocks in
// one kernel call, and calls of random sizes across the scratch area.
TEST_P(EachKernel, LargeOddLengths)
{
    for (const std::size_t length : {std::size_t(3) * 1024 * 1024 + 37, std::size_t(1024) * 1024 + 1}) {
        const Bytes bytes = RandomBytes(length, static_cast<std::uint32_t>(length));
        const std::string expected = ReferenceHex(bytes.data(), bytes.size());
        CMd5Thread worker;
        for (const Feed feed : allFeeds) {
            TMD5Context context;
            worker.MD5Init(context);
            FeedMessage(worker, context, bytes.data(), bytes.size(), feed, 77);
            EXPECT_EQ(Hex(Finish(worker, context)), expected) << length << " bytes, " << FeedName(feed);
        }
    }
}

// Every split of a message into two pieces, through MD5Update, through
// MD5UpdateBuffer, and one of each: the kernel takes over a context wherever
// the bytes before left it.
TEST_P(EachKernel, EverySplitInTwo)
{
    const Bytes bytes = RandomBytes(1000, 2);
    const GuardedBytes input(bytes);
    const std::string expected = ReferenceHex(input.data(), bytes.size());
    enum Route { Updates, Buffers, UpdateThenBuffer };
    CMd5Thread worker;
    for (const Route route : {Updates, Buffers, UpdateThenBuffer}) {
        for (int split = 0; split <= static_cast<int>(bytes.size()); ++split) {
            const int rest = static_cast<int>(bytes.size()) - split;
            TMD5Context context;
            worker.MD5Init(context);
            if (route == Buffers)
                worker.MD5UpdateBuffer(context, input.data(), split);
            else
                worker.MD5Update(context, input.data(), split);
            if (route == Updates)
                worker.MD5Update(context, input.data() + split, rest);
            else
                worker.MD5UpdateBuffer(context, input.data() + split, rest);
            EXPECT_EQ(Hex(Finish(worker, context)), expected) << "split at " << split << ", route " << route;
        }
    }
}

// Pieces of random sizes, empty ones included, across the scratch and
// read-block sizes.
TEST_P(EachKernel, RandomPieces)
{
    const Bytes bytes = RandomBytes(200 * 1024 + 3, 3);
    const GuardedBytes input(bytes);
    const std::string expected = ReferenceHex(input.data(), bytes.size());
    CMd5Thread worker;
    for (const Feed feed : {Feed::UpdatePieces, Feed::BufferPieces, Feed::Mixed}) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            TMD5Context context;
            worker.MD5Init(context);
            FeedMessage(worker, context, input.data(), bytes.size(), feed, seed);
            EXPECT_EQ(Hex(Finish(worker, context)), expected) << FeedName(feed) << ", seed " << seed;
        }
    }
}

// The chaining words after count whole blocks from a chosen state, by the
// reference: no bytes waiting and a bit count of zero make its update exactly
// count transforms.
std::array<std::uint32_t, 4> ReferenceChain(const std::uint32_t (&state)[4], const std::uint8_t* blocks,
                                            std::size_t count)
{
    ReferenceMd5Context reference;
    reference.SetState({state[0], state[1], state[2], state[3]});
    reference.SetBitCount(0, 0);
    reference.Update(blocks, 64 * count);
    return reference.State();
}

std::array<std::uint32_t, 4> Words(const std::uint32_t (&state)[4])
{
    return {state[0], state[1], state[2], state[3]};
}

// The kernel's two routines on their own, from random chaining words: a
// single transform (through MD5Transform) leaves its block as it was, and a
// run of blocks leaves the last block in the buffer it was copied to, reads
// nothing past its input (between inaccessible pages), and does nothing at
// all for no blocks.
TEST_P(EachKernel, TransformAndRunsFromAnyState)
{
    const TMd5KernelOps& ops = Md5KernelOpsInUse();
    CMd5Thread worker;
    std::mt19937 random(321);
    for (const std::size_t count : {0, 1, 2, 3, 7, 16}) {
        for (int trial = 0; trial < 8; ++trial) {
            SCOPED_TRACE(::testing::Message() << count << " blocks, trial " << trial);
            std::uint32_t state[4];
            for (std::uint32_t& word : state)
                word = static_cast<std::uint32_t>(random());
            Bytes bytes = RandomBytes(64 * count, static_cast<std::uint32_t>(random()));
            if (trial < 2)
                std::fill(bytes.begin(), bytes.end(), trial == 0 ? 0x00 : 0xFF);
            const GuardedBytes input(bytes);
            const std::array<std::uint32_t, 4> expected = ReferenceChain(state, input.data(), count);

            std::uint32_t run[4];
            std::memcpy(run, state, sizeof run);
            std::uint8_t buffer[64];
            std::memset(buffer, 0x5A, sizeof buffer);
            ops.Blocks(run, buffer, input.data(), count);
            EXPECT_EQ(Words(run), expected) << "run of blocks";
            if (count == 0) {
                EXPECT_TRUE(std::all_of(buffer, buffer + 64, [](std::uint8_t b) { return b == 0x5A; }))
                    << "no blocks, yet the buffer changed";
            } else {
                EXPECT_EQ(std::memcmp(buffer, input.data() + 64 * (count - 1), 64), 0)
                    << "the buffer does not hold the last block";
            }

            if (count == 1) {
                std::uint8_t block[64];
                std::memcpy(block, input.data(), 64);
                std::uint32_t single[4];
                std::memcpy(single, state, sizeof single);
                worker.MD5Transform(single, block);
                EXPECT_EQ(Words(single), expected) << "single transform";
                EXPECT_EQ(std::memcmp(block, input.data(), 64), 0) << "the transform wrote into its block";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Md5Kernel, EachKernel,
                         ::testing::Values(KernelUnderTest::Scalar, KernelUnderTest::Avx512Vl,
                                           KernelUnderTest::EmulatedLane, KernelUnderTest::Chosen),
                         [](const auto& info) { return std::string(KernelUnderTestName(info.param)); });

// The scalar kernel, counting the calls the digest makes of it.
struct CountingKernel {
    static inline int transforms = 0;
    static inline int runs = 0;
    static inline std::size_t blocks = 0;
    static void Transform(std::uint32_t (&state)[4], const std::uint8_t (&block)[64])
    {
        ++transforms;
        md5ScalarOps.Transform(state, block);
    }
    static void Blocks(std::uint32_t (&state)[4], std::uint8_t (&buffer)[64], const std::uint8_t* input,
                       std::size_t count)
    {
        ++runs;
        blocks += count;
        md5ScalarOps.Blocks(state, buffer, input, count);
    }
    static void Reset() { transforms = runs = 0, blocks = 0; }
};
const TMd5KernelOps countingOps{CountingKernel::Transform, CountingKernel::Blocks};

// MD5Update makes one kernel call for its whole run of blocks and one
// transform for a buffer it fills, MD5Final one or two transforms, and all of
// them go to the kernel in use.
TEST(Md5Kernel, OneCallPerRunAndPerTransform)
{
    const TMd5Kernel before = Md5KernelInUse();
    ForceMd5KernelOps(countingOps);

    struct UpdateCase {
        int waiting;
        int count;
        int transforms;
        int runs;
        std::size_t blocks;
    };
    const UpdateCase updates[] = {
        {0, 0, 0, 0, 0},     {0, 63, 0, 0, 0},    {0, 64, 0, 1, 1},    {0, 1000, 0, 1, 15},
        {10, 53, 0, 0, 0},   {10, 54, 1, 0, 0},   {10, 117, 1, 0, 0},  {10, 118, 1, 1, 1},
        {63, 1, 1, 0, 0},    {63, 16385, 1, 1, 256},
    };
    CMd5Thread worker;
    for (const UpdateCase& c : updates) {
        SCOPED_TRACE(::testing::Message() << c.count << " after " << c.waiting);
        const Bytes bytes = RandomBytes(static_cast<std::size_t>(c.waiting + c.count), 9);
        TMD5Context context;
        worker.MD5Init(context);
        worker.MD5Update(context, bytes.data(), c.waiting);
        CountingKernel::Reset();
        worker.MD5Update(context, bytes.data() + c.waiting, c.count);
        EXPECT_EQ(CountingKernel::transforms, c.transforms);
        EXPECT_EQ(CountingKernel::runs, c.runs);
        EXPECT_EQ(CountingKernel::blocks, c.blocks);
        EXPECT_EQ(Hex(Finish(worker, context)), ReferenceHex(bytes.data(), bytes.size()));
    }

    // RFC 1321, 3.1: up to 55 bytes waiting, the padding and the length fit
    // in the last block; from 56 on they take one more.
    for (const auto& [waiting, transforms] : {std::pair{0, 1}, {55, 1}, {56, 2}, {63, 2}}) {
        const Bytes bytes = RandomBytes(static_cast<std::size_t>(waiting), 10);
        TMD5Context context;
        worker.MD5Init(context);
        worker.MD5Update(context, bytes.data(), waiting);
        CountingKernel::Reset();
        const std::string digest = Hex(Finish(worker, context));
        EXPECT_EQ(CountingKernel::transforms, transforms) << waiting << " bytes waiting";
        EXPECT_EQ(CountingKernel::runs, 0);
        EXPECT_EQ(digest, ReferenceHex(bytes.data(), bytes.size()));
    }

    std::uint32_t state[4] = {1, 2, 3, 4};
    const std::uint8_t block[64] = {};
    CountingKernel::Reset();
    worker.MD5Transform(state, block);
    EXPECT_EQ(CountingKernel::transforms, 1);

    EXPECT_TRUE(ForceMd5Kernel(before));
    EXPECT_NE(&Md5KernelOpsInUse(), &countingOps) << "forcing a kernel did not undo the test's routines";
}

// Forcing takes a kernel only where it can run, and changes nothing when it
// cannot.
TEST(Md5Kernel, ForcesOnlyWhatIsAvailable)
{
    const TMd5Kernel before = Md5KernelInUse();

    ASSERT_TRUE(ForceMd5Kernel(TMd5Kernel::mkScalar));
    EXPECT_EQ(Md5KernelInUse(), TMd5Kernel::mkScalar);
    EXPECT_EQ(&Md5KernelOpsInUse(), &md5ScalarOps);

    const bool avx512Vl = Md5KernelAvailable(TMd5Kernel::mkAvx512Vl);
    EXPECT_EQ(ForceMd5Kernel(TMd5Kernel::mkAvx512Vl), avx512Vl);
    EXPECT_EQ(Md5KernelInUse(), avx512Vl ? TMd5Kernel::mkAvx512Vl : TMd5Kernel::mkScalar);
    EXPECT_EQ(&Md5KernelOpsInUse(), avx512Vl ? Md5KernelOps(TMd5Kernel::mkAvx512Vl) : &md5ScalarOps);

    const TMd5Kernel now = Md5KernelInUse();
    EXPECT_FALSE(ForceMd5Kernel(static_cast<TMd5Kernel>(7)));
    EXPECT_EQ(Md5KernelInUse(), now);

    EXPECT_TRUE(ForceMd5Kernel(before));
    EXPECT_EQ(Md5KernelInUse(), before);
}

// The scalar kernel is always there; AVX-512VL never where the processor
// lacks it (by the compiler's own detection); the choice is a kernel that
// can run, and it measured only where there was a second kernel to measure.
TEST(Md5Kernel, AvailabilityAndChoice)
{
    EXPECT_TRUE(Md5KernelAvailable(TMd5Kernel::mkScalar));
    EXPECT_FALSE(Md5KernelAvailable(static_cast<TMd5Kernel>(7)));
    const bool avx512Vl = Md5KernelAvailable(TMd5Kernel::mkAvx512Vl);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512vl")) {
        EXPECT_FALSE(avx512Vl) << "AVX-512VL taken as available on a processor without it";
    }
    EXPECT_NE(Md5KernelOps(TMd5Kernel::mkAvx512Vl), nullptr) << "an x86 build without the AVX-512VL kernel";
#endif
    if (!Md5KernelOps(TMd5Kernel::mkAvx512Vl)) {
        EXPECT_FALSE(avx512Vl);
    }

    const TMd5Kernel chosen = Md5KernelInUse();
    EXPECT_TRUE(Md5KernelAvailable(chosen));
    EXPECT_EQ(Md5KernelCalibrated(), avx512Vl);
    if (!avx512Vl) {
        EXPECT_EQ(chosen, TMd5Kernel::mkScalar);
    }
}

TEST(Md5Kernel, Names)
{
    const std::pair<TMd5Kernel, std::string> names[] = {{TMd5Kernel::mkScalar, "scalar"},
                                                        {TMd5Kernel::mkAvx512Vl, "avx512vl"}};
    for (const auto& [kernel, name] : names)
        EXPECT_EQ(Md5KernelName(kernel), name);
}

// The choice's rule: a candidate that agrees with the scalar kernel and is
// more than 3% faster; one that disagrees never, however fast.
TEST(Md5Kernel, CandidateWinsOnlyWhenRightAndFaster)
{
    struct Case {
        TMd5Calibration calibration;
        bool wins;
    };
    const Case cases[] = {
        {{1000, 900, true}, true},   {{1000, 969, true}, true},   {{1000, 970, true}, false},
        {{1000, 1000, true}, false}, {{1000, 1300, true}, false}, {{1000, 100, false}, false},
        {{1000, 0, true}, false},    {{0, 0, true}, false},       {{30000, 25000, true}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Md5CandidateWins(c.calibration), c.wins)
            << "scalar " << c.calibration.ScalarNs << " ns, candidate " << c.calibration.CandidateNs
            << " ns, agrees " << c.calibration.Agrees;
    }
}

// The scalar kernel, one bit wrong in the chaining words after every run.
void WrongBlocks(std::uint32_t (&state)[4], std::uint8_t (&buffer)[64], const std::uint8_t* input, std::size_t count)
{
    md5ScalarOps.Blocks(state, buffer, input, count);
    state[2] ^= 0x100;
}
const TMd5KernelOps wrongOps{md5ScalarOps.Transform, WrongBlocks};

// The measurement compares what the two kernels reached: the emulated lane
// agrees, a kernel one bit off does not and so is never taken. Only the
// agreement is checked here, never the times.
TEST(Md5Kernel, CalibrationChecksTheCandidatesWords)
{
    EXPECT_TRUE(CalibrateMd5Kernel(md5EmulatedLaneOps).Agrees);
    const TMd5Calibration wrong = CalibrateMd5Kernel(wrongOps);
    EXPECT_FALSE(wrong.Agrees);
    EXPECT_FALSE(Md5CandidateWins(wrong));
}

// The scalar kernel, counting its runs, with the words one bit wrong after
// the run numbered wrongRun (from 0) and right after every other.
struct OnceWrongKernel {
    static inline int runs = 0;
    static inline int wrongRun = -1;
    static void Blocks(std::uint32_t (&state)[4], std::uint8_t (&buffer)[64], const std::uint8_t* input,
                       std::size_t count)
    {
        md5ScalarOps.Blocks(state, buffer, input, count);
        if (runs++ == wrongRun)
            state[1] ^= 0x8000;
    }
};
const TMd5KernelOps onceWrongOps{md5ScalarOps.Transform, OnceWrongKernel::Blocks};

// The measurement runs the candidate as often every time, at least eleven
// times (a first run to warm up and ten to time, so that no one disturbed run
// decides), and its words count in every run, the first included: a kernel
// wrong but once is never taken.
TEST(Md5Kernel, CalibrationChecksEveryRun)
{
    OnceWrongKernel::runs = 0;
    OnceWrongKernel::wrongRun = -1;
    EXPECT_TRUE(CalibrateMd5Kernel(onceWrongOps).Agrees);
    const int runs = OnceWrongKernel::runs;
    EXPECT_GE(runs, 11);
    for (const int wrong : {0, 1, runs / 2, runs - 1}) {
        OnceWrongKernel::runs = 0;
        OnceWrongKernel::wrongRun = wrong;
        const TMd5Calibration calibration = CalibrateMd5Kernel(onceWrongOps);
        EXPECT_FALSE(calibration.Agrees) << "wrong in run " << wrong << " of " << runs;
        EXPECT_FALSE(Md5CandidateWins(calibration)) << "wrong in run " << wrong << " of " << runs;
        EXPECT_EQ(OnceWrongKernel::runs, runs);
    }
    OnceWrongKernel::wrongRun = -1;
}

// The first choice took the AVX-512VL kernel exactly when its own measurement
// says the candidate wins, and that measurement found the two in agreement;
// where there was nothing to choose between, nothing was measured. The
// other tests put back the kernel they found, so the one in use is still the
// one chosen.
TEST(Md5Kernel, ChoiceFollowsItsMeasurement)
{
    const TMd5Calibration calibration = Md5ChoiceCalibration();
    const TMd5Kernel chosen = Md5KernelInUse();
    if (!Md5KernelCalibrated()) {
        EXPECT_EQ(calibration.ScalarNs, 0);
        EXPECT_EQ(calibration.CandidateNs, 0);
        EXPECT_FALSE(calibration.Agrees);
        EXPECT_FALSE(Md5CandidateWins(calibration));
        EXPECT_EQ(chosen, TMd5Kernel::mkScalar);
        return;
    }
    EXPECT_TRUE(calibration.Agrees) << "the AVX-512VL kernel reached other words than the scalar one";
    EXPECT_EQ(chosen, Md5CandidateWins(calibration) ? TMd5Kernel::mkAvx512Vl : TMd5Kernel::mkScalar)
        << "scalar " << calibration.ScalarNs << " ns, avx512vl " << calibration.CandidateNs << " ns";
}
