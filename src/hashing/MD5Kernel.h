#pragma once
// The MD5 block kernels (RFC 1321, 3.4) and which one the digest uses: the
// scalar one everywhere, and one on single lanes of AVX-512VL registers where
// the processor and its system allow it and a short measurement at the first
// use finds it faster.

#include <cstddef>
#include <cstdint>

enum class TMd5Kernel { mkScalar, mkAvx512Vl };

// The scalar kernel always; AVX-512VL only where the processor has AVX512F
// and AVX512VL and the system saves their registers (XCR0: opmask, the upper
// zmm halves and zmm16-31).
bool Md5KernelAvailable(TMd5Kernel kernel);
// The kernel MD5Update and MD5Transform use. The first call (MD5Init makes
// it, at the start of every job) chooses it, once for the process and safe
// from any thread: where AVX-512VL is available, both kernels are timed over
// a short buffer and AVX-512VL is chosen only when it is measurably faster.
TMd5Kernel Md5KernelInUse();
// Makes kernel the one in use, for the tests and the benchmark; false, and
// nothing changed, when it is not available here.
bool ForceMd5Kernel(TMd5Kernel kernel);
// "scalar", "avx512vl".
const char* Md5KernelName(TMd5Kernel kernel);

// What a kernel provides. The digest makes one indirect call per MD5Update
// (for its run of whole blocks) and one per single transform, never per step.
struct TMd5KernelOps {
    // One block from state: the 64 steps and the final additions.
    void (*Transform)(std::uint32_t (&state)[4], const std::uint8_t (&block)[64]);
    // blocks whole blocks from input, each first copied into buffer (the
    // context's Buffer) and transformed from there, the chaining words held in
    // registers across the run and stored into state once after it. Nothing
    // happens when blocks is 0.
    void (*Blocks)(std::uint32_t (&state)[4], std::uint8_t (&buffer)[64], const std::uint8_t* input,
                   std::size_t blocks);
};

extern const TMd5KernelOps md5ScalarOps;
// The AVX-512VL kernel's own steps over a portable emulation of its two
// operations (three-input logic by truth table, rotate), built without
// AVX-512: it runs on any processor, so that every machine checks those steps
// and their truth tables.
extern const TMd5KernelOps md5EmulatedLaneOps;
// The kernel's operations, or null where this build has no such kernel (the
// AVX-512VL one exists on x86 only). Not whether it can run here: that is
// Md5KernelAvailable.
const TMd5KernelOps* Md5KernelOps(TMd5Kernel kernel);
// Those in use now; before the first Md5KernelInUse, the scalar ones.
const TMd5KernelOps& Md5KernelOpsInUse();
// For the tests only: routes MD5Update and MD5Transform through ops, which
// need not belong to any kernel; the next ForceMd5Kernel undoes it.
// Md5KernelInUse goes on naming the kernel chosen or forced before.
void ForceMd5KernelOps(const TMd5KernelOps& ops);

// The measurement behind the choice: each kernel's fastest time over the same
// short in-cache buffer, in rounds taken in turn after one untimed run of
// each, and whether the two reached the same chaining words in every run.
struct TMd5Calibration {
    std::int64_t ScalarNs;
    std::int64_t CandidateNs;
    bool Agrees;
};
TMd5Calibration CalibrateMd5Kernel(const TMd5KernelOps& candidate);
// Whether the candidate is taken: it agrees with the scalar kernel, and is
// faster by more than the measurement's noise.
bool Md5CandidateWins(const TMd5Calibration& calibration);
// Whether the choice measured anything; it does only where a second kernel
// is available.
bool Md5KernelCalibrated();
// The measurement the first choice was made by, so that the benchmark can
// show why a start took the kernel it took; all zeros, and not agreeing,
// where nothing was measured.
TMd5Calibration Md5ChoiceCalibration();
