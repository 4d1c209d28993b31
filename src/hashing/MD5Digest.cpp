// MD5 as RFC 1321 defines it: the digest operations of the hashing worker.
//
// This file is built with its own pinned flags (see CMakeLists.txt beside it):
// MD5 is one long chain of dependent additions, and the speed of the whole
// program is the length of that chain per block.

#include "MD5ThUnit.h"

#include "MD5Kernel.h"
#include "MD5Words.h"

#include <bit>
#include <cstring>
#include <memory>

namespace {

inline void StoreLE32(std::uint8_t* p, std::uint32_t w)
{
    p[0] = std::uint8_t(w);
    p[1] = std::uint8_t(w >> 8);
    p[2] = std::uint8_t(w >> 16);
    p[3] = std::uint8_t(w >> 24);
}

// Keeps a + X[k] + T[i] in a's own register before f joins it. Left free,
// GCC 12 regroups the four-term sum and, short of registers across the 64
// unrolled steps, has spilled a value of the dependent chain to the stack in
// round 4 (a store and reload, some 5 cycles, in every block). The empty asm
// emits no instruction; it only fixes where the sum is formed.
inline void Settle(std::uint32_t& a)
{
#if defined(__GNUC__)
    asm("" : "+r"(a));
#else
    (void)a;
#endif
}

} // namespace

// The four step functions: a := b + ((a + f(b, c, d) + X[k] + T[i]) <<< s),
// with xt = X[k] + T[i] already summed by the caller. Only b comes from the
// step just before, so each form is written to put b as late as possible in
// its chain: the rest of the sum is ready while b is still being computed.

// F(X,Y,Z) = XY v not(X) Z, as Z xor (X and (Y xor Z)).
inline void FF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t xt, std::uint8_t s)
{
    a += xt;
    Settle(a);
    a += d ^ (b & (c ^ d));
    a = b + std::rotl(a, s);
}

// G(X,Y,Z) = XZ v Y not(Z). The two terms never have a bit set in common, so
// their or is their sum, and each can be added to a on its own: c and not d
// is added while b is still being computed, and b reaches the result through
// a single and into the addition. The usual form c xor ((b xor c) and d),
// which compilers also make of the or form, puts three operations there:
// this one is two operations shorter on the critical path in each of the
// 16 steps of the round.
inline void GG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t xt, std::uint8_t s)
{
    a += xt;
    Settle(a);
    a += c & ~d;
    a += b & d;
    a = b + std::rotl(a, s);
}

// H(X,Y,Z) = X xor Y xor Z; c xor d does not wait for b.
inline void HH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t xt, std::uint8_t s)
{
    a += xt;
    Settle(a);
    a += b ^ (c ^ d);
    a = b + std::rotl(a, s);
}

// I(X,Y,Z) = Y xor (X v not(Z)); not d does not wait for b.
inline void II(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
               std::uint32_t xt, std::uint8_t s)
{
    a += xt;
    Settle(a);
    a += c ^ (b | ~d);
    a = b + std::rotl(a, s);
}

namespace {

// RFC 1321, 3.4: one 64-byte block. Always inlined, so that ScalarBlocks can keep
// the chaining words in registers from one block to the next.
[[gnu::always_inline]] inline void Transform(std::uint32_t (&state)[4], const std::uint8_t (&block)[64])
{
    // The block words X[0..15], each read where a step needs it: a load
    // straight into the addition, off the chain of dependent steps. Nothing
    // is written until the last step, so no read can see a half-updated state.
    const BlockWords x{block};

    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];

    // Round 1
    FF(a, b, c, d, x[ 0] + 0xd76aa478, S11); //  1
    FF(d, a, b, c, x[ 1] + 0xe8c7b756, S12); //  2
    FF(c, d, a, b, x[ 2] + 0x242070db, S13); //  3
    FF(b, c, d, a, x[ 3] + 0xc1bdceee, S14); //  4
    FF(a, b, c, d, x[ 4] + 0xf57c0faf, S11); //  5
    FF(d, a, b, c, x[ 5] + 0x4787c62a, S12); //  6
    FF(c, d, a, b, x[ 6] + 0xa8304613, S13); //  7
    FF(b, c, d, a, x[ 7] + 0xfd469501, S14); //  8
    FF(a, b, c, d, x[ 8] + 0x698098d8, S11); //  9
    FF(d, a, b, c, x[ 9] + 0x8b44f7af, S12); // 10
    FF(c, d, a, b, x[10] + 0xffff5bb1, S13); // 11
    FF(b, c, d, a, x[11] + 0x895cd7be, S14); // 12
    FF(a, b, c, d, x[12] + 0x6b901122, S11); // 13
    FF(d, a, b, c, x[13] + 0xfd987193, S12); // 14
    FF(c, d, a, b, x[14] + 0xa679438e, S13); // 15
    FF(b, c, d, a, x[15] + 0x49b40821, S14); // 16

    // Round 2
    GG(a, b, c, d, x[ 1] + 0xf61e2562, S21); // 17
    GG(d, a, b, c, x[ 6] + 0xc040b340, S22); // 18
    GG(c, d, a, b, x[11] + 0x265e5a51, S23); // 19
    GG(b, c, d, a, x[ 0] + 0xe9b6c7aa, S24); // 20
    GG(a, b, c, d, x[ 5] + 0xd62f105d, S21); // 21
    GG(d, a, b, c, x[10] + 0x02441453, S22); // 22
    GG(c, d, a, b, x[15] + 0xd8a1e681, S23); // 23
    GG(b, c, d, a, x[ 4] + 0xe7d3fbc8, S24); // 24
    GG(a, b, c, d, x[ 9] + 0x21e1cde6, S21); // 25
    GG(d, a, b, c, x[14] + 0xc33707d6, S22); // 26
    GG(c, d, a, b, x[ 3] + 0xf4d50d87, S23); // 27
    GG(b, c, d, a, x[ 8] + 0x455a14ed, S24); // 28
    GG(a, b, c, d, x[13] + 0xa9e3e905, S21); // 29
    GG(d, a, b, c, x[ 2] + 0xfcefa3f8, S22); // 30
    GG(c, d, a, b, x[ 7] + 0x676f02d9, S23); // 31
    GG(b, c, d, a, x[12] + 0x8d2a4c8a, S24); // 32

    // Round 3
    HH(a, b, c, d, x[ 5] + 0xfffa3942, S31); // 33
    HH(d, a, b, c, x[ 8] + 0x8771f681, S32); // 34
    HH(c, d, a, b, x[11] + 0x6d9d6122, S33); // 35
    HH(b, c, d, a, x[14] + 0xfde5380c, S34); // 36
    HH(a, b, c, d, x[ 1] + 0xa4beea44, S31); // 37
    HH(d, a, b, c, x[ 4] + 0x4bdecfa9, S32); // 38
    HH(c, d, a, b, x[ 7] + 0xf6bb4b60, S33); // 39
    HH(b, c, d, a, x[10] + 0xbebfbc70, S34); // 40
    HH(a, b, c, d, x[13] + 0x289b7ec6, S31); // 41
    HH(d, a, b, c, x[ 0] + 0xeaa127fa, S32); // 42
    HH(c, d, a, b, x[ 3] + 0xd4ef3085, S33); // 43
    HH(b, c, d, a, x[ 6] + 0x04881d05, S34); // 44
    HH(a, b, c, d, x[ 9] + 0xd9d4d039, S31); // 45
    HH(d, a, b, c, x[12] + 0xe6db99e5, S32); // 46
    HH(c, d, a, b, x[15] + 0x1fa27cf8, S33); // 47
    HH(b, c, d, a, x[ 2] + 0xc4ac5665, S34); // 48

    // Round 4
    II(a, b, c, d, x[ 0] + 0xf4292244, S41); // 49
    II(d, a, b, c, x[ 7] + 0x432aff97, S42); // 50
    II(c, d, a, b, x[14] + 0xab9423a7, S43); // 51
    II(b, c, d, a, x[ 5] + 0xfc93a039, S44); // 52
    II(a, b, c, d, x[12] + 0x655b59c3, S41); // 53
    II(d, a, b, c, x[ 3] + 0x8f0ccc92, S42); // 54
    II(c, d, a, b, x[10] + 0xffeff47d, S43); // 55
    II(b, c, d, a, x[ 1] + 0x85845dd1, S44); // 56
    II(a, b, c, d, x[ 8] + 0x6fa87e4f, S41); // 57
    II(d, a, b, c, x[15] + 0xfe2ce6e0, S42); // 58
    II(c, d, a, b, x[ 6] + 0xa3014314, S43); // 59
    II(b, c, d, a, x[13] + 0x4e0811a1, S44); // 60
    II(a, b, c, d, x[ 4] + 0xf7537e82, S41); // 61
    II(d, a, b, c, x[11] + 0xbd3af235, S42); // 62
    II(c, d, a, b, x[ 2] + 0x2ad7d2bb, S43); // 63
    II(b, c, d, a, x[ 9] + 0xeb86d391, S44); // 64

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void ScalarTransform(std::uint32_t (&state)[4], const std::uint8_t (&block)[64])
{
    Transform(state, block);
}

// Every block goes through buffer: the transform only ever reads the
// context's own 64 bytes, never the caller's memory. The chaining words are
// held in locals across the run of blocks and stored once after it: MD5 is a
// single chain of dependent additions, and a trip through memory between two
// blocks would lengthen that chain every 64 bytes.
void ScalarBlocks(std::uint32_t (&chain)[4], std::uint8_t (&buffer)[64], const std::uint8_t* input,
                  std::size_t blocks)
{
    if (blocks == 0)
        return;
    const std::uint8_t* const end = input + 64 * blocks;
    std::uint32_t state[4];
    std::memcpy(state, chain, sizeof state);
    do {
        std::memcpy(buffer, input, 64);
        Transform(state, buffer);
        input += 64;
    } while (input != end);
    std::memcpy(chain, state, sizeof state);
}

} // namespace

const TMd5KernelOps md5ScalarOps{ScalarTransform, ScalarBlocks};

void CMd5Thread::MD5Init(TMD5Context& context)
{
    std::memset(&context, 0, sizeof context);
    // RFC 1321, 3.3: word A: 01 23 45 67, B: 89 ab cd ef, C: fe dc ba 98,
    // D: 76 54 32 10, low-order bytes first.
    context.State[0] = 0x67452301;
    context.State[1] = 0xefcdab89;
    context.State[2] = 0x98badcfe;
    context.State[3] = 0x10325476;
    FLastPercent = 0;
    // The first job chooses the block kernel, before its first block.
    Md5KernelInUse();
}

void CMd5Thread::MD5Update(TMD5Context& context, const std::uint8_t* input, std::int32_t count)
{
    // A negative count is a caller's fault; taking it would corrupt the bit
    // count and copy a wrapped length. Zero takes nothing either way.
    if (count <= 0)
        return;
    auto len = static_cast<std::uint32_t>(count);

    // The bit count is two 32-bit halves; a wrap of the low half carries.
    const std::uint32_t oldLow = context.Count[0];
    context.Count[0] += len << 3;
    if (context.Count[0] < oldLow)
        ++context.Count[1];
    context.Count[1] += len >> 29;

    const std::uint32_t index = (oldLow >> 3) & 63; // bytes already waiting in Buffer
    std::size_t offset = 0;

    if (index > 0) {
        const std::uint32_t partLen = 64 - index;
        if (len < partLen) {
            std::memcpy(&context.Buffer[index], input, len);
            return;
        }
        std::memcpy(&context.Buffer[index], input, partLen);
        MD5Transform(context.State, context.Buffer);
        len -= partLen;
        offset = partLen;
    }

    // The run of whole blocks, through Buffer, in one call of the kernel.
    if (len >= 64) {
        const std::uint32_t blocks = len / 64;
        Md5KernelOpsInUse().Blocks(context.State, context.Buffer, input + offset, blocks);
        offset += std::size_t(blocks) * 64;
        len -= blocks * 64;
    }

    std::memcpy(context.Buffer, input + offset, len);
}

void CMd5Thread::MD5Final(std::uint8_t (&digest)[16], TMD5Context& context)
{
    // RFC 1321, 3.1 and 3.2: a single 1 bit, zeros up to 56 mod 64 bytes, then
    // the bit count before padding, low word first. Written into Buffer
    // directly, so Count still holds the message length when it is stored.
    const std::uint32_t index = (context.Count[0] >> 3) & 63;
    context.Buffer[index] = 0x80;
    const std::uint32_t padLen = 63 - index; // bytes after the 0x80

    if (padLen < 8) {
        // No room for the length: finish this block and pad a whole new one.
        std::memset(&context.Buffer[index + 1], 0, padLen);
        MD5Transform(context.State, context.Buffer);
        std::memset(context.Buffer, 0, 56);
    } else {
        std::memset(&context.Buffer[index + 1], 0, padLen - 8);
    }

    StoreLE32(&context.Buffer[56], context.Count[0]);
    StoreLE32(&context.Buffer[60], context.Count[1]);
    MD5Transform(context.State, context.Buffer);

    // RFC 1321, 3.5: A, B, C, D, each low-order byte first.
    for (int i = 0; i < 4; ++i)
        StoreLE32(&digest[4 * i], context.State[i]);

    // Nothing of the message stays behind in the caller's context.
    std::memset(&context, 0, sizeof context);
}

void CMd5Thread::MD5Transform(std::uint32_t (&state)[4], const std::uint8_t (&block)[64])
{
    Md5KernelOpsInUse().Transform(state, block);
}

void CMd5Thread::MD5UpdateBuffer(TMD5Context& context, const std::uint8_t* source, std::int32_t count)
{
    // One scratch area per worker, that is, per job: made at the first call,
    // it goes with the worker.
    if (!m_scratch)
        m_scratch = std::make_unique_for_overwrite<std::uint8_t[]>(ScratchSize);
    std::uint8_t* const scratch = m_scratch.get();
    std::int32_t piece;
    do {
        piece = count <= ScratchSize ? count : ScratchSize;
        if (piece <= 0)
            break; // nothing left (an exact multiple of ScratchSize), or a negative count
        std::memcpy(scratch, source, static_cast<std::size_t>(piece));
        source += piece;
        count -= piece;
        MD5Update(context, scratch, piece);
    } while (piece == ScratchSize);
}
