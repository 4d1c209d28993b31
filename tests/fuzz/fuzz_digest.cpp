// libFuzzer target: a message fed to the digest operations in pieces of
// arbitrary sizes, each piece through MD5Update or through MD5UpdateBuffer as
// the input decides, must give OpenSSL's MD5 of the whole message, byte for
// byte, under AddressSanitizer and UndefinedBehaviorSanitizer. Also checked:
// a negative count takes nothing, and MD5Final leaves the context all zero.
//
// The input is a plan, read from the front. For each piece, one control byte:
//   bit 0     route: 0 MD5Update, 1 MD5UpdateBuffer
//   bits 1-2  length: 0 the next byte (0..255: within and across 64-byte
//             blocks); 1 the next two bytes, low first (0..65,535); 2 near a
//             multiple of the 16,384-byte scratch area: (1 + next byte % 4)
//             * 16,384 + the byte after as a signed offset; 3 a negative
//             count, -1 - the next byte (nothing may be taken)
// and then the piece's bytes, as many as the plan still holds; what the plan
// lacks is filled with bytes generated from the piece's length and position,
// so that a short input can still make the long pieces. MD5Update is never
// given more than 65,535 bytes, its documented limit; a longer piece goes to
// MD5UpdateBuffer.
//
// The same plan runs through every block kernel this build has: the scalar
// one, the vector kernel's steps over their portable emulation, and the
// vector kernel itself where the processor has it.

#include "MD5Kernel.h"
#include "MD5ThUnit.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t MaxMessage = 1 << 20; // keeps each run quick
constexpr std::size_t MaxUpdate = 65535;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_digest: %s\n", what);
        std::abort();
    }
}

class Plan {
public:
    Plan(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_size == 0; }
    std::uint8_t Byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    // Up to count bytes of the plan, then generated ones.
    void Fill(std::uint8_t* out, std::size_t count, std::uint32_t seed)
    {
        const std::size_t taken = std::min(count, m_size);
        if (taken > 0)
            std::memcpy(out, m_data, taken);
        m_data += taken;
        m_size -= taken;
        std::uint32_t x = seed | 1u;
        for (std::size_t i = taken; i < count; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            out[i] = static_cast<std::uint8_t>(x);
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

bool AllZero(const TMD5Context& context)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&context);
    return std::all_of(bytes, bytes + sizeof context, [](std::uint8_t b) { return b == 0; });
}

// Runs the plan through the digest operations with the kernel in use: the
// digest into digest, the whole message into message.
void RunPlan(const std::uint8_t* data, std::size_t size, std::uint8_t (&digest)[16],
             std::vector<std::uint8_t>& message)
{
    CMd5Thread worker; // never started: only its digest operations are used
    TMD5Context context;
    worker.MD5Init(context);

    Plan plan(data, size);
    message.clear();
    std::vector<std::uint8_t> piece;
    while (!plan.AtEnd() && message.size() < MaxMessage) {
        const std::uint8_t control = plan.Byte();
        const bool viaBuffer = (control & 1) != 0;
        long long length = 0;
        switch ((control >> 1) & 3) {
        case 0:
            length = plan.Byte();
            break;
        case 1:
            length = plan.Byte();
            length |= static_cast<long long>(plan.Byte()) << 8;
            break;
        case 2: {
            const long long multiple = 1 + plan.Byte() % 4;
            const auto offset = static_cast<std::int8_t>(plan.Byte());
            length = std::max(0LL, multiple * ScratchSize + offset);
            break;
        }
        default: {
            const auto count = static_cast<std::int32_t>(-1 - static_cast<int>(plan.Byte()));
            const std::uint8_t unused[1] = {0};
            const TMD5Context before = context;
            if (viaBuffer)
                worker.MD5UpdateBuffer(context, unused, count);
            else
                worker.MD5Update(context, unused, count);
            Check(std::memcmp(&before, &context, sizeof context) == 0, "a negative count changed the context");
            continue;
        }
        }

        const auto count = static_cast<std::size_t>(length);
        piece.resize(count);
        plan.Fill(piece.data(), count, static_cast<std::uint32_t>(count * 2654435761u + message.size()));
        if (viaBuffer || count > MaxUpdate)
            worker.MD5UpdateBuffer(context, piece.data(), static_cast<std::int32_t>(count));
        else
            worker.MD5Update(context, piece.data(), static_cast<std::int32_t>(count));
        message.insert(message.end(), piece.begin(), piece.end());
    }

    worker.MD5Final(digest, context);
    Check(AllZero(context), "MD5Final left part of the context behind");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The scalar kernel first: its message is the one OpenSSL is given.
    Check(ForceMd5Kernel(TMd5Kernel::mkScalar), "the scalar kernel cannot be forced");
    std::uint8_t digest[16];
    std::vector<std::uint8_t> message;
    RunPlan(data, size, digest, message);

    unsigned char expected[EVP_MAX_MD_SIZE];
    unsigned int expectedLength = 0;
    Check(EVP_Digest(message.data(), message.size(), expected, &expectedLength, EVP_md5(), nullptr) == 1,
          "OpenSSL's MD5 failed");
    Check(expectedLength == sizeof digest, "OpenSSL's MD5 is not 16 bytes");
    Check(std::memcmp(digest, expected, sizeof digest) == 0, "digest differs from OpenSSL's MD5");

    std::vector<std::uint8_t> again;
    ForceMd5KernelOps(md5EmulatedLaneOps);
    RunPlan(data, size, digest, again);
    Check(again == message, "the plan gave another message the second time");
    Check(std::memcmp(digest, expected, sizeof digest) == 0,
          "the vector kernel's steps, emulated, differ from OpenSSL's MD5");

    if (ForceMd5Kernel(TMd5Kernel::mkAvx512Vl)) {
        RunPlan(data, size, digest, again);
        Check(std::memcmp(digest, expected, sizeof digest) == 0,
              "the AVX-512VL kernel differs from OpenSSL's MD5");
    }
    return 0;
}
