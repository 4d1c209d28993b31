// Which MD5 block kernel the digest uses: whether the processor and the
// system can run the AVX-512VL one, and the short measurement that decides
// whether it is taken.

#include "MD5Kernel.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define QUORVEL_MD5_CPUID 1
#endif

namespace {

#ifdef QUORVEL_MD5_CPUID
// AVX512F and AVX512VL in the processor (CPUID leaf 7, EBX bits 16 and 31),
// and a system that saves the registers they use: OSXSAVE (leaf 1, ECX bit
// 27), then XCR0 with the SSE and AVX state (bits 1, 2), the opmask
// registers (5), the upper halves of zmm0-15 (6) and zmm16-31 (7). The
// compiler may give the kernel xmm16-31, which are part of that last state.
bool ProcessorAndSystemRunAvx512Vl()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_OSXSAVE))
        return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || !(ebx & bit_AVX512F) || !(ebx & bit_AVX512VL))
        return false;
    unsigned xcr0 = 0, xcr0High = 0;
    asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    (void)xcr0High;
    constexpr unsigned needed = 1u << 1 | 1u << 2 | 1u << 5 | 1u << 6 | 1u << 7;
    return (xcr0 & needed) == needed;
}
#else
bool ProcessorAndSystemRunAvx512Vl()
{
    return false;
}
#endif

// The scalar kernel until the choice is made: a digest begun before it (a
// transform with no MD5Init) is still right, since every kernel gives the
// same words.
constinit std::atomic<const TMd5KernelOps*> opsInUse{&md5ScalarOps};
constinit std::atomic<TMd5Kernel> kernelInUse{TMd5Kernel::mkScalar};
constinit std::atomic<bool> calibrated{false};
// Written once, inside the call_once that makes the choice, and read only
// after it, so the once_flag orders the two.
constinit TMd5Calibration choiceCalibration{0, 0, false};
constinit std::once_flag chosen;

void Choose()
{
    if (!Md5KernelAvailable(TMd5Kernel::mkAvx512Vl))
        return; // nothing to choose between
    const TMd5KernelOps& candidate = *Md5KernelOps(TMd5Kernel::mkAvx512Vl);
    const TMd5Calibration calibration = CalibrateMd5Kernel(candidate);
    choiceCalibration = calibration;
    calibrated.store(true);
    if (Md5CandidateWins(calibration)) {
        opsInUse.store(&candidate);
        kernelInUse.store(TMd5Kernel::mkAvx512Vl);
    }
}

void EnsureChosen()
{
    std::call_once(chosen, Choose);
}

} // namespace

bool Md5KernelAvailable(TMd5Kernel kernel)
{
    switch (kernel) {
    case TMd5Kernel::mkScalar:
        return true;
    case TMd5Kernel::mkAvx512Vl: {
        static const bool runs = Md5KernelOps(kernel) != nullptr && ProcessorAndSystemRunAvx512Vl();
        return runs;
    }
    }
    return false;
}

TMd5Kernel Md5KernelInUse()
{
    EnsureChosen();
    return kernelInUse.load();
}

bool ForceMd5Kernel(TMd5Kernel kernel)
{
    if (!Md5KernelAvailable(kernel))
        return false;
    // Chosen first, so that a first choice made later cannot undo this one.
    EnsureChosen();
    opsInUse.store(Md5KernelOps(kernel));
    kernelInUse.store(kernel);
    return true;
}

const char* Md5KernelName(TMd5Kernel kernel)
{
    switch (kernel) {
    case TMd5Kernel::mkScalar:
        return "scalar";
    case TMd5Kernel::mkAvx512Vl:
        return "avx512vl";
    }
    return "?";
}

const TMd5KernelOps& Md5KernelOpsInUse()
{
    return *opsInUse.load(std::memory_order_acquire);
}

void ForceMd5KernelOps(const TMd5KernelOps& ops)
{
    EnsureChosen();
    opsInUse.store(&ops);
}

TMd5Calibration CalibrateMd5Kernel(const TMd5KernelOps& candidate)
{
    // 16 KiB, one scratch piece of the digest: it stays in the first-level
    // cache, so what is timed is the kernel and not the memory. Some 30 us a
    // run for the scalar kernel.
    //
    // The choice lasts as long as the process, so no single run may make it.
    // What disturbs a run only ever lengthens it (an interruption, another
    // thread on the same core, a clock not yet at speed), so the fastest run
    // of each kernel counts, and there must be enough runs that each kernel
    // has at least one undisturbed: with six rounds, one start in twelve took
    // the slower kernel. Ten rounds, each running both back to back and
    // alternating which goes first, so that neither always follows the other.
    //
    // Before them, one untimed run of each: the first run in a process pays
    // for what every later one finds ready (the kernel's code, never run
    // before in this process, paged in and brought into the instruction
    // cache, its branches learnt) and often for a clock still rising after
    // an idle spell. Timed, it says nothing about the kernel.
    //
    // Eleven runs of each: some 0.6 ms in all where the scalar run takes
    // 30 us and the candidate's 15% less, once per process, well under what
    // a person waiting for a job notices.
    constexpr std::size_t blocks = 256;
    constexpr int rounds = 10;
    const auto input = std::make_unique<std::uint8_t[]>(blocks * 64);
    for (std::size_t i = 0; i < blocks * 64; ++i)
        input[i] = static_cast<std::uint8_t>(i * 167 + (i >> 7));

    const TMd5KernelOps* const kernels[2] = {&md5ScalarOps, &candidate};
    std::int64_t fastest[2] = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};
    std::uint32_t reached[2][4] = {};
    // One run of kernel which over the whole input, from the initial words
    // (RFC 1321, 3.3); its time in ns.
    const auto run = [&](int which) {
        std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
        std::uint8_t buffer[64];
        const auto start = std::chrono::steady_clock::now();
        kernels[which]->Blocks(state, buffer, input.get(), blocks);
        const auto took = std::chrono::steady_clock::now() - start;
        std::memcpy(reached[which], state, sizeof state);
        return std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
    };
    // The warm-up's words are checked as well: a kernel that is wrong even
    // once is never taken.
    run(0);
    run(1);
    bool agrees = std::memcmp(reached[0], reached[1], sizeof reached[0]) == 0;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            const std::int64_t ns = run(which);
            if (ns < fastest[which])
                fastest[which] = ns;
        }
        agrees = agrees && std::memcmp(reached[0], reached[1], sizeof reached[0]) == 0;
    }
    return {fastest[0], fastest[1], agrees};
}

bool Md5CandidateWins(const TMd5Calibration& calibration)
{
    // More than 3% faster: the fastest of several runs still varies by a
    // percent or two, and a kernel no faster than that is no gain. A time of
    // zero is a clock too coarse to tell.
    return calibration.Agrees && calibration.CandidateNs > 0 && calibration.ScalarNs > 0
        && calibration.CandidateNs * 100 < calibration.ScalarNs * 97;
}

bool Md5KernelCalibrated()
{
    EnsureChosen();
    return calibrated.load();
}

TMd5Calibration Md5ChoiceCalibration()
{
    EnsureChosen();
    return choiceCalibration;
}
