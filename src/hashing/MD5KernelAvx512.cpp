// The second MD5 block kernel: RFC 1321's 64 steps with each chaining word on
// one 32-bit lane of a 128-bit register, F, G, H and I each a single
// three-input logic operation (vpternlogd) and the rotation a single vprold.
//
// Why: every step is a := b + ((a + f(b, c, d) + X[k] + T[i]) <<< s), and
// only b comes from the step just before. With f one operation, what waits
// for b is four operations of one cycle each: f, the addition, the rotation
// and the addition of b. The scalar kernel needs two operations for F and for
// I after b (one for G and H, see MD5Digest.cpp), so rounds 1 and 4 are one
// cycle shorter per step here. Whether that wins over the cost of moving the
// block words into vector registers depends on the processor: MD5Kernel.cpp
// measures before it chooses this kernel.
//
// The steps are written once, as a template over a "lane": the AVX-512VL lane
// and a portable one that emulates its two operations (three-input logic by
// its 8-bit truth table, rotation). The portable instantiation is built
// without AVX-512 and runs anywhere, so every machine checks these very steps
// and truth tables; the AVX-512VL one runs only where the processor and the
// system allow it.
//
// Only 128-bit registers: Win64 code may rely on no more than 16-byte stack
// alignment, and a 256- or 512-bit spill would need more. The AVX-512 code is
// confined to functions with their own target attribute, all in the anonymous
// namespace, so none of them is an inline function with external linkage that
// the linker could pick for a caller elsewhere, on a processor without
// AVX-512. Built with the digest's pinned flags (CMakeLists.txt beside it).

#include "MD5Kernel.h"

#include "MD5Words.h"

#include <bit>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUORVEL_MD5_AVX512VL 1
#include <immintrin.h>
#endif

namespace {

// RFC 1321, 3.4: the four auxiliary functions of b, c and d.
constexpr std::uint32_t AuxF(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (~x & z); // XY v not(X) Z
}
constexpr std::uint32_t AuxG(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z); // XZ v Y not(Z)
}
constexpr std::uint32_t AuxH(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z; // X xor Y xor Z
}
constexpr std::uint32_t AuxI(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z); // Y xor (X v not(Z))
}

// The three-input logic operation takes its operands as (d, b, c): its
// result replaces its first operand, so the compiler copies that one first,
// and d, two steps older than b, is copied off the chain while b is still
// being computed. Bit (p << 2 | q << 1 | r) of the table is the function's
// value when the first operand's bit is p, the second's q, the third's r;
// evaluating it with d = 0xF0, b = 0xCC and c = 0xAA gives exactly that.
constexpr std::uint8_t TruthTable(std::uint32_t (*f)(std::uint32_t, std::uint32_t, std::uint32_t))
{
    return static_cast<std::uint8_t>(f(0xCC, 0xAA, 0xF0));
}

constexpr std::uint8_t TableF = TruthTable(AuxF);
constexpr std::uint8_t TableG = TruthTable(AuxG);
constexpr std::uint8_t TableH = TruthTable(AuxH);
constexpr std::uint8_t TableI = TruthTable(AuxI);
// The immediates as they appear in the disassembly.
static_assert(TableF == 0xB8 && TableG == 0xCA && TableH == 0x96 && TableI == 0x65);

// The portable lane: a 32-bit word, and the two operations the AVX-512VL lane
// has as single instructions, computed from their definitions.
struct TEmulatedLane {
    std::uint32_t v;

    static TEmulatedLane Of(std::uint32_t w) { return {w}; }
    static TEmulatedLane Load(const std::uint8_t* p) { return {LoadLE32(p)}; }
    std::uint32_t Word() const { return v; }
    friend TEmulatedLane operator+(TEmulatedLane x, TEmulatedLane y) { return {x.v + y.v}; }
    // Each result bit is bit (x << 2 | y << 1 | z) of table: the table's set
    // bits are the minterms of the function, and the result is their union.
    template <std::uint8_t table>
    static TEmulatedLane Ternary(TEmulatedLane x, TEmulatedLane y, TEmulatedLane z)
    {
        std::uint32_t result = 0;
        for (unsigned minterm = 0; minterm < 8; ++minterm) {
            if ((table >> minterm) & 1u)
                result |= ((minterm & 4) ? x.v : ~x.v) & ((minterm & 2) ? y.v : ~y.v) & ((minterm & 1) ? z.v : ~z.v);
        }
        return {result};
    }
    template <std::uint8_t s>
    static TEmulatedLane Rotl(TEmulatedLane x)
    {
        return {std::rotl(x.v, s)};
    }
    static void Settle(TEmulatedLane&) {}
    static void CopyBlock(std::uint8_t (&to)[64], const std::uint8_t* from) { std::memcpy(to, from, 64); }
};

#ifdef QUORVEL_MD5_AVX512VL

#define QUORVEL_AVX512VL_TARGET __attribute__((target("avx512f,avx512vl")))

// The AVX-512VL lane: the word in the low 32 bits of an xmm register.
struct TAvx512VlLane {
    __m128i v;

    QUORVEL_AVX512VL_TARGET static TAvx512VlLane Of(std::uint32_t w) { return {_mm_cvtsi32_si128(static_cast<int>(w))}; }
    // A block word straight into the register: a load and nothing else,
    // where forming X[k] + T[i] in a general register would cost two more
    // operations (the addition, the move across) on the ports the chain uses.
    QUORVEL_AVX512VL_TARGET static TAvx512VlLane Load(const std::uint8_t* p) { return Of(LoadLE32(p)); }
    QUORVEL_AVX512VL_TARGET std::uint32_t Word() const { return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v)); }
    QUORVEL_AVX512VL_TARGET friend TAvx512VlLane operator+(TAvx512VlLane x, TAvx512VlLane y)
    {
        return {_mm_add_epi32(x.v, y.v)};
    }
    template <std::uint8_t table>
    QUORVEL_AVX512VL_TARGET static TAvx512VlLane Ternary(TAvx512VlLane x, TAvx512VlLane y, TAvx512VlLane z)
    {
        return {_mm_ternarylogic_epi32(x.v, y.v, z.v, table)};
    }
    template <std::uint8_t s>
    QUORVEL_AVX512VL_TARGET static TAvx512VlLane Rotl(TAvx512VlLane x)
    {
        return {_mm_rol_epi32(x.v, s)};
    }
    // As the scalar kernel's Settle: a + X[k] + T[i] is summed before f joins
    // it, so that only one addition follows f on the chain.
    QUORVEL_AVX512VL_TARGET static void Settle(TAvx512VlLane& x) { asm("" : "+v"(x.v)); }
    // Four 16-byte moves: left to itself, the compiler may copy the block
    // through a wider register. Then the words are read back from the copy:
    // the compiler would otherwise take them out of the moving registers, an
    // extraction of two operations each; a load forwarded from the store
    // costs none.
    QUORVEL_AVX512VL_TARGET static void CopyBlock(std::uint8_t (&to)[64], const std::uint8_t* from)
    {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), p0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), p1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), p2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), p3);
        asm volatile("" ::: "memory");
    }
};

#endif

// One step: a := b + ((a + f(b, c, d) + X[k] + T[i]) <<< s), f given by its
// truth table over (d, b, c). a + X[k] + T[i] does not wait for b, so it is
// formed first.
template <std::uint8_t table, std::uint8_t s, class L>
[[gnu::always_inline]] inline void Step(L& a, L b, L c, L d, L x, std::uint32_t t)
{
    a = a + (x + L::Of(t));
    L::Settle(a);
    a = a + L::template Ternary<table>(d, b, c);
    a = b + L::template Rotl<s>(a);
}

// RFC 1321's names for the steps of each round.
template <std::uint8_t s, class L>
[[gnu::always_inline]] inline void FF(L& a, L b, L c, L d, L x, std::uint32_t t) { Step<TableF, s>(a, b, c, d, x, t); }
template <std::uint8_t s, class L>
[[gnu::always_inline]] inline void GG(L& a, L b, L c, L d, L x, std::uint32_t t) { Step<TableG, s>(a, b, c, d, x, t); }
template <std::uint8_t s, class L>
[[gnu::always_inline]] inline void HH(L& a, L b, L c, L d, L x, std::uint32_t t) { Step<TableH, s>(a, b, c, d, x, t); }
template <std::uint8_t s, class L>
[[gnu::always_inline]] inline void II(L& a, L b, L c, L d, L x, std::uint32_t t) { Step<TableI, s>(a, b, c, d, x, t); }

// The 16 little-endian words of a block, each loaded into a lane where a step
// needs it.
template <class L>
struct BlockLanes {
    const std::uint8_t (&block)[64];
    [[gnu::always_inline]] L operator[](int k) const { return L::Load(&block[4 * k]); }
};

// RFC 1321, 3.4: one 64-byte block into the chaining words held in lanes.
template <class L>
[[gnu::always_inline]] inline void Steps(L (&chain)[4], const std::uint8_t (&block)[64])
{
    const BlockLanes<L> x{block};
    L a = chain[0];
    L b = chain[1];
    L c = chain[2];
    L d = chain[3];

    // Round 1
    FF<S11>(a, b, c, d, x[ 0], 0xd76aa478); //  1
    FF<S12>(d, a, b, c, x[ 1], 0xe8c7b756); //  2
    FF<S13>(c, d, a, b, x[ 2], 0x242070db); //  3
    FF<S14>(b, c, d, a, x[ 3], 0xc1bdceee); //  4
    FF<S11>(a, b, c, d, x[ 4], 0xf57c0faf); //  5
    FF<S12>(d, a, b, c, x[ 5], 0x4787c62a); //  6
    FF<S13>(c, d, a, b, x[ 6], 0xa8304613); //  7
    FF<S14>(b, c, d, a, x[ 7], 0xfd469501); //  8
    FF<S11>(a, b, c, d, x[ 8], 0x698098d8); //  9
    FF<S12>(d, a, b, c, x[ 9], 0x8b44f7af); // 10
    FF<S13>(c, d, a, b, x[10], 0xffff5bb1); // 11
    FF<S14>(b, c, d, a, x[11], 0x895cd7be); // 12
    FF<S11>(a, b, c, d, x[12], 0x6b901122); // 13
    FF<S12>(d, a, b, c, x[13], 0xfd987193); // 14
    FF<S13>(c, d, a, b, x[14], 0xa679438e); // 15
    FF<S14>(b, c, d, a, x[15], 0x49b40821); // 16

    // Round 2
    GG<S21>(a, b, c, d, x[ 1], 0xf61e2562); // 17
    GG<S22>(d, a, b, c, x[ 6], 0xc040b340); // 18
    GG<S23>(c, d, a, b, x[11], 0x265e5a51); // 19
    GG<S24>(b, c, d, a, x[ 0], 0xe9b6c7aa); // 20
    GG<S21>(a, b, c, d, x[ 5], 0xd62f105d); // 21
    GG<S22>(d, a, b, c, x[10], 0x02441453); // 22
    GG<S23>(c, d, a, b, x[15], 0xd8a1e681); // 23
    GG<S24>(b, c, d, a, x[ 4], 0xe7d3fbc8); // 24
    GG<S21>(a, b, c, d, x[ 9], 0x21e1cde6); // 25
    GG<S22>(d, a, b, c, x[14], 0xc33707d6); // 26
    GG<S23>(c, d, a, b, x[ 3], 0xf4d50d87); // 27
    GG<S24>(b, c, d, a, x[ 8], 0x455a14ed); // 28
    GG<S21>(a, b, c, d, x[13], 0xa9e3e905); // 29
    GG<S22>(d, a, b, c, x[ 2], 0xfcefa3f8); // 30
    GG<S23>(c, d, a, b, x[ 7], 0x676f02d9); // 31
    GG<S24>(b, c, d, a, x[12], 0x8d2a4c8a); // 32

    // Round 3
    HH<S31>(a, b, c, d, x[ 5], 0xfffa3942); // 33
    HH<S32>(d, a, b, c, x[ 8], 0x8771f681); // 34
    HH<S33>(c, d, a, b, x[11], 0x6d9d6122); // 35
    HH<S34>(b, c, d, a, x[14], 0xfde5380c); // 36
    HH<S31>(a, b, c, d, x[ 1], 0xa4beea44); // 37
    HH<S32>(d, a, b, c, x[ 4], 0x4bdecfa9); // 38
    HH<S33>(c, d, a, b, x[ 7], 0xf6bb4b60); // 39
    HH<S34>(b, c, d, a, x[10], 0xbebfbc70); // 40
    HH<S31>(a, b, c, d, x[13], 0x289b7ec6); // 41
    HH<S32>(d, a, b, c, x[ 0], 0xeaa127fa); // 42
    HH<S33>(c, d, a, b, x[ 3], 0xd4ef3085); // 43
    HH<S34>(b, c, d, a, x[ 6], 0x04881d05); // 44
    HH<S31>(a, b, c, d, x[ 9], 0xd9d4d039); // 45
    HH<S32>(d, a, b, c, x[12], 0xe6db99e5); // 46
    HH<S33>(c, d, a, b, x[15], 0x1fa27cf8); // 47
    HH<S34>(b, c, d, a, x[ 2], 0xc4ac5665); // 48

    // Round 4
    II<S41>(a, b, c, d, x[ 0], 0xf4292244); // 49
    II<S42>(d, a, b, c, x[ 7], 0x432aff97); // 50
    II<S43>(c, d, a, b, x[14], 0xab9423a7); // 51
    II<S44>(b, c, d, a, x[ 5], 0xfc93a039); // 52
    II<S41>(a, b, c, d, x[12], 0x655b59c3); // 53
    II<S42>(d, a, b, c, x[ 3], 0x8f0ccc92); // 54
    II<S43>(c, d, a, b, x[10], 0xffeff47d); // 55
    II<S44>(b, c, d, a, x[ 1], 0x85845dd1); // 56
    II<S41>(a, b, c, d, x[ 8], 0x6fa87e4f); // 57
    II<S42>(d, a, b, c, x[15], 0xfe2ce6e0); // 58
    II<S43>(c, d, a, b, x[ 6], 0xa3014314); // 59
    II<S44>(b, c, d, a, x[13], 0x4e0811a1); // 60
    II<S41>(a, b, c, d, x[ 4], 0xf7537e82); // 61
    II<S42>(d, a, b, c, x[11], 0xbd3af235); // 62
    II<S43>(c, d, a, b, x[ 2], 0x2ad7d2bb); // 63
    II<S44>(b, c, d, a, x[ 9], 0xeb86d391); // 64

    chain[0] = chain[0] + a;
    chain[1] = chain[1] + b;
    chain[2] = chain[2] + c;
    chain[3] = chain[3] + d;
}

template <class L>
[[gnu::always_inline]] inline void LoadChain(L (&chain)[4], const std::uint32_t (&state)[4])
{
    chain[0] = L::Of(state[0]);
    chain[1] = L::Of(state[1]);
    chain[2] = L::Of(state[2]);
    chain[3] = L::Of(state[3]);
}

template <class L>
[[gnu::always_inline]] inline void StoreChain(std::uint32_t (&state)[4], const L (&chain)[4])
{
    state[0] = chain[0].Word();
    state[1] = chain[1].Word();
    state[2] = chain[2].Word();
    state[3] = chain[3].Word();
}

template <class L>
[[gnu::always_inline]] inline void TransformIn(std::uint32_t (&state)[4], const std::uint8_t (&block)[64])
{
    L chain[4];
    LoadChain(chain, state);
    Steps(chain, block);
    StoreChain(state, chain);
}

// As the scalar run of blocks: each block is copied into buffer and read from
// there, and the chaining words stay in their registers from one block to
// the next.
template <class L>
[[gnu::always_inline]] inline void BlocksIn(std::uint32_t (&state)[4], std::uint8_t (&buffer)[64], const std::uint8_t* input,
                     std::size_t blocks)
{
    if (blocks == 0)
        return;
    L chain[4];
    LoadChain(chain, state);
    do {
        L::CopyBlock(buffer, input);
        Steps(chain, buffer);
        input += 64;
    } while (--blocks > 0);
    StoreChain(state, chain);
}

void EmulatedTransform(std::uint32_t (&state)[4], const std::uint8_t (&block)[64])
{
    TransformIn<TEmulatedLane>(state, block);
}

void EmulatedBlocks(std::uint32_t (&state)[4], std::uint8_t (&buffer)[64], const std::uint8_t* input,
                    std::size_t blocks)
{
    BlocksIn<TEmulatedLane>(state, buffer, input, blocks);
}

#ifdef QUORVEL_MD5_AVX512VL

// The templates above carry no target of their own: they are always inlined,
// and flatten inlines the lane's operations as well, into these two, where
// AVX-512VL is allowed. (Those operations cannot be forced inline into the
// templates themselves, which are built for any processor.)
QUORVEL_AVX512VL_TARGET __attribute__((flatten)) void Avx512VlTransform(std::uint32_t (&state)[4],
                                                                       const std::uint8_t (&block)[64])
{
    TransformIn<TAvx512VlLane>(state, block);
}

QUORVEL_AVX512VL_TARGET __attribute__((flatten)) void Avx512VlBlocks(std::uint32_t (&state)[4],
                                                                    std::uint8_t (&buffer)[64],
                                                                    const std::uint8_t* input, std::size_t blocks)
{
    BlocksIn<TAvx512VlLane>(state, buffer, input, blocks);
}

const TMd5KernelOps avx512VlOps{Avx512VlTransform, Avx512VlBlocks};

#endif

} // namespace

const TMd5KernelOps md5EmulatedLaneOps{EmulatedTransform, EmulatedBlocks};

const TMd5KernelOps* Md5KernelOps(TMd5Kernel kernel)
{
    switch (kernel) {
    case TMd5Kernel::mkScalar:
        return &md5ScalarOps;
    case TMd5Kernel::mkAvx512Vl:
#ifdef QUORVEL_MD5_AVX512VL
        return &avx512VlOps;
#else
        return nullptr;
#endif
    }
    return nullptr;
}
