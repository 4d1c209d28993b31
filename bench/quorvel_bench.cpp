// Measures the program's MD5 against OpenSSL's (libcrypto, hand-written
// assembly on x86-64) in one process, alternating over the same bytes, so
// that both see the same page cache, clock and machine load.
//
//   quorvel_bench FILE [--rounds N]      the program's HashFile path vs OpenSSL
//                                        reading the same file in the same blocks
//   quorvel_bench --file-vs-memory FILE [--rounds N]
//                                        HashFile on the (cached) file vs the
//                                        same bytes already in memory, fed by
//                                        MD5UpdateBuffer per read block: what
//                                        the reads cost beyond the digest
//   quorvel_bench --cycles [--samples N] cycles per byte in cache: a 16 KiB
//                                        buffer hashed 64 times per sample,
//                                        ours (MD5Update, once with each
//                                        block kernel this processor runs)
//                                        and OpenSSL in turn, at the running
//                                        clock measured before and after
//                                        every few samples
//   quorvel_bench --kernel-starts [N]    starts this benchmark afresh N times
//                                        (100 unless given), each start only
//                                        making the first use of MD5, and
//                                        counts which block kernel each chose,
//                                        with the median of the measurement
//                                        each choice was made by
//   quorvel_bench --clock                the running clock alone, in GHz
//   quorvel_bench --memory [MiB] [--rounds N]
//                                        a buffer in memory (256 MiB unless
//                                        given): MD5Update in 16,384-byte
//                                        pieces, and MD5UpdateBuffer per read
//                                        block, vs OpenSSL over the whole buffer
//   quorvel_bench --with-sha256 FILE [--rounds N]
//                                        HashFile computing SHA-256 in the same
//                                        read, vs MD5 alone and SHA-256 alone
//                                        (the system's, over the same reads);
//                                        the first against the slower of the
//                                        other two, round by round
//   quorvel_bench --hash-only FILE [--peak-rss]
//                                        prints the file's digest (lowercase),
//                                        as the program computes it; with
//                                        --peak-rss also the peak resident
//                                        memory in KiB on standard error
//
// Every comparison runs its contenders alternately, round after round, and
// gives each ratio as the minimum and the median of the per-round ratios
// (the two ran back to back, under the same load), and beside them the
// fastest round of one over the fastest of the other: a round whose
// reference alone was disturbed gives a low ratio, so the minimum of the
// ratios leans towards ours; the fastest over the fastest does not.

#include "FileStream.h"
#include "MD5Kernel.h"
#include "MD5ThUnit.h"
#include "LibraryDigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

std::string Lower(std::string s)
{
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'F')
            ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

std::string Hex(const unsigned char* digest, unsigned size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < size; ++i) {
        s += digits[digest[i] >> 4];
        s += digits[digest[i] & 15];
    }
    return s;
}

// One reusable OpenSSL MD5 context; the algorithm is fetched once, outside
// the timed part.
class OpenSslMd5 {
public:
    OpenSslMd5()
        : m_md(EVP_MD_fetch(nullptr, "MD5", nullptr))
        , m_ctx(EVP_MD_CTX_new())
    {
        if (!m_md || !m_ctx)
            throw std::runtime_error("OpenSSL has no MD5");
    }
    ~OpenSslMd5()
    {
        EVP_MD_CTX_free(m_ctx);
        EVP_MD_free(m_md);
    }
    OpenSslMd5(const OpenSslMd5&) = delete;
    OpenSslMd5& operator=(const OpenSslMd5&) = delete;

    void Init() { Check(EVP_DigestInit_ex(m_ctx, m_md, nullptr)); }
    void Update(const void* data, std::size_t size) { Check(EVP_DigestUpdate(m_ctx, data, size)); }
    std::string Final()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned size = 0;
        Check(EVP_DigestFinal_ex(m_ctx, digest, &size));
        return Hex(digest, size);
    }

private:
    static void Check(int ok)
    {
        if (ok != 1)
            throw std::runtime_error("OpenSSL MD5 failed");
    }
    EVP_MD* m_md;
    EVP_MD_CTX* m_ctx;
};

// The program's own route from a file to its digest: the read blocks, the
// scratch pieces and the copies into the context, with no window to report to.
std::string OursFile(const std::string& path)
{
    CMd5Thread worker; // never resumed: its methods run on this thread
    worker.FProgressMsg = 0;
    return Lower(worker.HashFile(path));
}

// OpenSSL over the same file, read the same way (blocks of BufSize bytes
// through the same stream class), so only the digest differs.
std::string OpenSslFile(OpenSslMd5& md5, const std::string& path)
{
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    std::vector<std::uint8_t> block(BufSize);
    const auto size = static_cast<std::uint64_t>(stream.Size());
    md5.Init();
    for (std::uint64_t left = size; left > 0;) {
        const auto n = static_cast<std::int32_t>(std::min<std::uint64_t>(left, BufSize));
        stream.ReadBuffer(block.data(), n);
        md5.Update(block.data(), static_cast<std::size_t>(n));
        left -= static_cast<std::uint64_t>(n);
    }
    return md5.Final();
}

// HashFile with SHA-256 computed in the same read, as a job does when a
// SHA-256 digest waits to be checked; both digests, MD5's first.
std::string OursFileWithSha256(const std::string& path)
{
    CMd5Thread worker;
    worker.FProgressMsg = 0;
    worker.FSideKinds = {TDigestKind::dkSha256};
    const std::string md5 = Lower(worker.HashFile(path));
    return md5 + " " + worker.FResult.Digests[TDigestKind::dkSha256];
}

// The system's SHA-256 alone over the same reads.
std::string Sha256File(const std::string& path)
{
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    std::vector<std::uint8_t> block(BufSize);
    TLibraryDigest sha(TDigestKind::dkSha256);
    for (std::int32_t got; (got = stream.Read(block.data(), BufSize)) > 0;)
        sha.Update(block.data(), static_cast<std::size_t>(got));
    return sha.HexFinal();
}

std::string OursUpdate(const std::vector<std::uint8_t>& data)
{
    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    for (std::size_t at = 0; at < data.size(); at += ScratchSize) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(ScratchSize, data.size() - at));
        worker.MD5Update(context, data.data() + at, n);
    }
    std::uint8_t digest[16];
    worker.MD5Final(digest, context);
    return Hex(digest, 16);
}

std::string OursUpdateBuffer(const std::vector<std::uint8_t>& data)
{
    CMd5Thread worker;
    TMD5Context context;
    worker.MD5Init(context);
    for (std::size_t at = 0; at < data.size(); at += BufSize) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(BufSize, data.size() - at));
        worker.MD5UpdateBuffer(context, data.data() + at, n);
    }
    std::uint8_t digest[16];
    worker.MD5Final(digest, context);
    return Hex(digest, 16);
}

std::string OpenSslMemory(OpenSslMd5& md5, const std::vector<std::uint8_t>& data)
{
    md5.Init();
    md5.Update(data.data(), data.size());
    return md5.Final();
}

struct Contender {
    const char* name;
    std::function<std::string()> run;
    std::vector<double> seconds;    // wall clock
    std::vector<double> cpuSeconds; // this process's processor time, user and system
    std::string digest;
};

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Min(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// Runs the contenders in turn, round after round (one untimed warm-up round
// first), each round starting one contender further on, so that none always
// runs right after the same other; reports each against the last one, the
// reference, by the ratios within each round.
int Compare(std::vector<Contender>& contenders, std::uint64_t bytes, int rounds)
{
    const std::size_t n = contenders.size();
    for (int round = -1; round < rounds; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            Contender& c = contenders[(k + static_cast<std::size_t>(round + 1)) % n];
            const double cpuStart = CpuSeconds();
            const auto start = Clock::now();
            std::string digest = c.run();
            const std::chrono::duration<double> took = Clock::now() - start;
            const double cpuTook = CpuSeconds() - cpuStart;
            if (round >= 0) {
                c.seconds.push_back(took.count());
                c.cpuSeconds.push_back(cpuTook);
            }
            c.digest = std::move(digest);
        }
    }

    const Contender& reference = contenders.back();
    bool agree = true;
    std::printf("bytes: %llu, rounds: %d, alternating (after one warm-up round)\n",
                static_cast<unsigned long long>(bytes), rounds);
    for (const Contender& c : contenders) {
        const double median = Median(c.seconds);
        std::printf("%-32s min %.4f s, median %.4f s (%7.1f MB/s)  digest %s\n", c.name, Min(c.seconds), median,
                    static_cast<double>(bytes) / median / 1e6, c.digest.c_str());
        agree = agree && c.digest == reference.digest;
    }
    // And by processor time, which leaves out the time the process waited
    // for a processor on a busy machine.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        std::vector<double> paired;
        std::vector<double> pairedCpu;
        for (int r = 0; r < rounds; ++r) {
            paired.push_back(contenders[i].seconds[r] / reference.seconds[r]);
            pairedCpu.push_back(contenders[i].cpuSeconds[r] / reference.cpuSeconds[r]);
        }
        std::printf("ratio %s / %s (time): min %.3f, median %.3f, fastest / fastest %.3f   "
                    "(processor time: min %.3f, median %.3f)\n",
                    contenders[i].name, reference.name, Min(paired), Median(paired),
                    Min(contenders[i].seconds) / Min(reference.seconds), Min(pairedCpu), Median(pairedCpu));
    }
    std::printf("digests agree: %s\n", agree ? "yes" : "NO");
    std::printf("peak resident memory: %ld KiB\n", PeakRssKiB());
    return agree ? 0 : 1;
}

// The clock the core runs at now, not the nominal one the system reports:
// cycles per byte worked out from a clock the core is not running at say
// nothing about the code. A chain of additions, each waiting for the one
// before, takes one cycle per addition on every x86-64 core (an add's
// latency), so its length over its time is the running clock.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_BENCH_ADD_CHAIN 1
#define QUORVEL_BENCH_ADDS_PER_PASS 1000
#define QUORVEL_BENCH_TEXT(x) QUORVEL_BENCH_TEXT_(x)
#define QUORVEL_BENCH_TEXT_(x) #x
constexpr std::uint64_t AddsPerPass = QUORVEL_BENCH_ADDS_PER_PASS;

std::uint64_t AddChain(std::uint64_t passes)
{
    std::uint64_t x = 0;
    const std::uint64_t one = 1;
    // The loop's own counter runs beside the chain on another unit; a pass
    // of a thousand additions keeps it out of the chain's way.
    for (std::uint64_t i = 0; i < passes; ++i)
        __asm__ __volatile__(".rept " QUORVEL_BENCH_TEXT(QUORVEL_BENCH_ADDS_PER_PASS) "\n\tadd %1, %0\n\t.endr"
                             : "+r"(x)
                             : "r"(one));
    return x;
}
#endif

// In GHz; 0 where the chain cannot be written. The fastest of some tries of
// about passes microseconds each: an interruption or a clock still rising
// only lengthens a try, so the fastest one is the clock.
double RunningGHz(int tries = 20, std::uint64_t passes = 16000)
{
#ifdef QUORVEL_BENCH_ADD_CHAIN
    double best = 0;
    for (int t = 0; t < tries; ++t) {
        const auto start = Clock::now();
        const std::uint64_t sum = AddChain(passes);
        const std::chrono::duration<double, std::nano> took = Clock::now() - start;
        if (sum != passes * AddsPerPass)
            throw std::runtime_error("the chain of additions miscounted");
        best = std::max(best, static_cast<double>(sum) / took.count());
    }
    return best;
#else
    static_cast<void>(tries);
    static_cast<void>(passes);
    return 0;
#endif
}

// The digest's own speed, with the bytes in the first-level cache: one
// 16 KiB buffer hashed 64 times per sample (a read block's scratch piece, as
// MD5UpdateBuffer hands it on), ours with each block kernel this processor
// runs and OpenSSL's by turns, sample after sample. Each kernel is forced for
// its own samples, so that the one the first use chose stands beside the
// other and a reader can see that it is the faster. The clock of a busy
// machine (a virtual one above all) drifts by several per cent within a
// second, and the fastest samples are the ones at its fastest moments, so one
// clock for the whole run would make the minimum look cheaper than the chain
// of steps allows: the samples go in short runs, each between two
// measurements of the clock, and each sample's cycles are counted at the mean
// of its run's two.
int Cycles(OpenSslMd5& md5, int samples)
{
    constexpr std::size_t piece = 16384;
    constexpr int times = 64;
    constexpr double bytes = static_cast<double>(piece) * times;
    std::vector<std::uint8_t> data(piece);
    std::mt19937_64 random(20240517);
    for (std::size_t i = 0; i < data.size(); i += 8) {
        const std::uint64_t w = random();
        std::memcpy(&data[i], &w, 8);
    }

    // The choice first, as a job's start makes it, before any kernel is forced.
    const TMd5Kernel chosen = Md5KernelInUse();
    CMd5Thread worker;
    TMD5Context context;
    const auto ours = [&] {
        worker.MD5Init(context);
        for (int k = 0; k < times; ++k)
            worker.MD5Update(context, data.data(), static_cast<std::int32_t>(piece));
        std::uint8_t digest[16];
        worker.MD5Final(digest, context);
        return Hex(digest, 16);
    };
    const auto theirs = [&] {
        md5.Init();
        for (int k = 0; k < times; ++k)
            md5.Update(data.data(), piece);
        return md5.Final();
    };

    struct Row {
        std::string name;
        std::optional<TMd5Kernel> kernel; // none: OpenSSL's
        std::vector<double> seconds;
        std::string digest;
    };
    std::vector<Row> rows;
    const bool choice = Md5KernelAvailable(TMd5Kernel::mkAvx512Vl);
    for (const TMd5Kernel kernel : {TMd5Kernel::mkScalar, TMd5Kernel::mkAvx512Vl})
        if (Md5KernelAvailable(kernel))
            rows.push_back({std::string("ours ") + Md5KernelName(kernel)
                                + (choice && kernel == chosen ? " (chosen)" : ""),
                            kernel, {}, {}});
    const std::size_t kernels = rows.size();
    rows.push_back({"OpenSSL MD5", std::nullopt, {}, {}}); // the reference, last
    const std::size_t n = rows.size();
    const Row& reference = rows.back();
    // Forced outside the timing; MD5Init keeps the kernel forced.
    const auto sample = [&](Row& row, bool keep) {
        if (row.kernel && !ForceMd5Kernel(*row.kernel))
            throw std::runtime_error("a kernel available a moment ago cannot be forced");
        const auto start = Clock::now();
        std::string digest = row.kernel ? ours() : theirs();
        const std::chrono::duration<double> took = Clock::now() - start;
        if (keep)
            row.seconds.push_back(took.count());
        row.digest = std::move(digest);
    };
    // Some 80 ms between two measurements of the clock, however many rows.
    const int perRun = static_cast<int>(48 / n);
    // Some 10 ms: fifteen tries of 2,000 passes.
    const auto clock = [] { return RunningGHz(15, 2000); };

    // Untimed, so that the clock has risen and the code and data are cached.
    for (int k = 0; k < 20; ++k)
        for (Row& row : rows)
            sample(row, false);
    std::vector<double> sampleGHz; // the clock each sample's rows are counted at
    double ghzLow = 0;
    double ghzHigh = 0;
    double widest = 0; // the largest move of the clock across one run, in parts
    double ghzBefore = clock();
    const double ghzFirst = ghzBefore;
    ghzLow = ghzHigh = ghzBefore;
    for (int s = 0; s < samples;) {
        const int end = std::min(samples, s + perRun);
        for (; s < end; ++s) {
            // Each sample starts one row further on, so that none always
            // runs right after the same other.
            for (std::size_t k = 0; k < n; ++k)
                sample(rows[(k + static_cast<std::size_t>(s)) % n], true);
        }
        const double ghzAfter = clock();
        sampleGHz.resize(static_cast<std::size_t>(s), (ghzBefore + ghzAfter) / 2);
        ghzLow = std::min(ghzLow, ghzAfter);
        ghzHigh = std::max(ghzHigh, ghzAfter);
        if (ghzBefore > 0)
            widest = std::max(widest, std::abs(ghzAfter - ghzBefore) / ghzBefore);
        ghzBefore = ghzAfter;
    }
    const double ghzLast = ghzBefore;
    if (!ForceMd5Kernel(chosen))
        throw std::runtime_error("the kernel chosen cannot be put back");

    std::printf("in cache: 16 KiB hashed 64 times per sample (%.0f bytes), %d samples each, in turn\n", bytes,
                samples);
    if (kernels == 1) {
        std::printf("block kernel: only the scalar one runs here (%s); it is the one in use\n",
                    Md5KernelOps(TMd5Kernel::mkAvx512Vl) ? "no AVX-512VL on this processor or its system"
                                                         : "this build has no AVX-512VL kernel");
    } else {
        const TMd5Calibration calibration = Md5ChoiceCalibration();
        std::printf("block kernels: each forced for its own samples; the first use chose %s "
                    "(its measurement: scalar %.1f us, avx512vl %.1f us)\n",
                    Md5KernelName(chosen), static_cast<double>(calibration.ScalarNs) / 1e3,
                    static_cast<double>(calibration.CandidateNs) / 1e3);
    }
    const bool cycles = ghzFirst > 0;
    if (cycles) {
        std::printf("running clock: %.3f GHz before, %.3f GHz after, %.3f to %.3f GHz in between "
                    "(a chain of dependent adds, one cycle each, before and after every %d samples)\n",
                    ghzFirst, ghzLast, ghzLow, ghzHigh, perRun);
        if (widest > 0.03)
            std::printf("the clock moved by %.1f%% across one run of samples: the cycles below are uncertain\n",
                        widest * 100);
    } else {
        std::printf("running clock: not measured on this processor; time and ratios only\n");
    }
    for (const Row& row : rows) {
        std::vector<double> nsPerByte;
        std::vector<double> perByte;
        for (std::size_t s = 0; s < row.seconds.size(); ++s) {
            nsPerByte.push_back(row.seconds[s] / bytes * 1e9);
            perByte.push_back(nsPerByte.back() * sampleGHz[s]);
        }
        if (cycles)
            std::printf("%-24s cycles per byte: min %.3f, median %.3f   (ns per byte: min %.4f, median %.4f)  "
                        "digest %s\n",
                        row.name.c_str(), Min(perByte), Median(perByte), Min(nsPerByte), Median(nsPerByte),
                        row.digest.c_str());
        else
            std::printf("%-24s ns per byte: min %.4f, median %.4f  digest %s\n", row.name.c_str(), Min(nsPerByte),
                        Median(nsPerByte), row.digest.c_str());
    }
    // A sample lasts a millisecond or two, so one interruption of the
    // reference's sample makes its pair's ratio tiny: the minimum of the
    // ratios says little here, the fastest sample over the fastest more.
    const auto ratio = [samples](const Row& row, const Row& to) {
        std::vector<double> paired;
        for (int s = 0; s < samples; ++s)
            paired.push_back(row.seconds[s] / to.seconds[s]);
        std::printf("ratio %s / %s (time): min %.3f, median %.3f, fastest / fastest %.3f\n", row.name.c_str(),
                    to.name.c_str(), Min(paired), Median(paired), Min(row.seconds) / Min(to.seconds));
        return Median(paired);
    };
    for (std::size_t k = 0; k < kernels; ++k)
        ratio(rows[k], reference);
    if (kernels == 2) {
        // Judged as the first use judges: the vector kernel only when more
        // than 3% faster, here by the median of many samples.
        const double median = ratio(rows[1], rows[0]);
        const TMd5Kernel wins = median < 0.97 ? TMd5Kernel::mkAvx512Vl : TMd5Kernel::mkScalar;
        std::printf("by these samples the choice (avx512vl only when more than 3%% faster) is %s; "
                    "the first use chose %s%s\n",
                    Md5KernelName(wins), Md5KernelName(chosen), wins == chosen ? "" : ": they differ");
    }
    bool agree = true;
    for (const Row& row : rows)
        agree = agree && row.digest == reference.digest;
    std::printf("digests agree: %s\n", agree ? "yes" : "NO");
    return agree ? 0 : 1;
}

// The whole file in memory, read once through the program's own stream.
std::vector<std::uint8_t> ReadWhole(const std::string& path)
{
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(stream.Size()));
    for (std::size_t at = 0; at < data.size();) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(data.size() - at, 1 << 20));
        stream.ReadBuffer(data.data() + at, n);
        at += static_cast<std::size_t>(n);
    }
    return data;
}

// What a fresh start reports of its first use of MD5, one line that
// KernelStarts reads back.
constexpr std::string_view kernelChoiceFlag = "--report-kernel-choice";

// A fresh process's first use of MD5, made as a job's start makes it
// (MD5Init) and nothing else before it, so that the choice sees what the
// program's own first job sees: kernels whose code has never run, cold
// caches, a clock perhaps still rising.
int ReportKernelChoice()
{
    CMd5Thread worker; // never resumed
    TMD5Context context;
    const auto start = Clock::now();
    worker.MD5Init(context);
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    const TMd5Kernel kernel = Md5KernelInUse();
    const TMd5Calibration calibration = Md5ChoiceCalibration();
    std::printf("kernel %s available %d calibrated %d scalar_ns %lld candidate_ns %lld agrees %d choice_ns %.0f\n",
                Md5KernelName(kernel), Md5KernelAvailable(TMd5Kernel::mkAvx512Vl) ? 1 : 0,
                Md5KernelCalibrated() ? 1 : 0, static_cast<long long>(calibration.ScalarNs),
                static_cast<long long>(calibration.CandidateNs), calibration.Agrees ? 1 : 0, took.count());
    return 0;
}

struct KernelChoice {
    std::string kernel;
    bool available = false;
    bool calibrated = false;
    bool agrees = false;
    double scalarNs = 0;
    double candidateNs = 0;
    double choiceNs = 0;
};

// Starts this very executable afresh (/proc/self/exe: the file it was
// started from, even if rebuilt since) with only the report's flag, one
// start at a time so that none disturbs another, and reads back its line.
KernelChoice FreshStart()
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so only the child's standard
    // output stays open across the exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string flag(kernelChoiceFlag);
    char self[] = "quorvel_bench";
    char* const childArgs[] = {self, flag.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, childArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::system_error(spawned, std::generic_category(), "starting /proc/self/exe");
    }
    std::string line;
    char chunk[256];
    for (;;) {
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got > 0)
            line.append(chunk, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("a fresh start failed: " + line);

    KernelChoice choice;
    char kernel[32] = {};
    int available = 0;
    int calibrated = 0;
    int agrees = 0;
    long long scalarNs = 0;
    long long candidateNs = 0;
    if (std::sscanf(line.c_str(), "kernel %31s available %d calibrated %d scalar_ns %lld candidate_ns %lld agrees %d "
                                  "choice_ns %lf",
                    kernel, &available, &calibrated, &scalarNs, &candidateNs, &agrees, &choice.choiceNs)
        != 7)
        throw std::runtime_error("a fresh start reported nothing readable: " + line);
    choice.kernel = kernel;
    choice.available = available != 0;
    choice.calibrated = calibrated != 0;
    choice.agrees = agrees != 0;
    choice.scalarNs = static_cast<double>(scalarNs);
    choice.candidateNs = static_cast<double>(candidateNs);
    return choice;
}

// How steady the choice is from one start of the program to the next: a
// choice made once per process by a measurement of well under a millisecond
// is only as good as the worst of many starts, which one process alone
// cannot show.
int KernelStarts(int starts)
{
    std::vector<KernelChoice> choices;
    for (int i = 0; i < starts; ++i)
        choices.push_back(FreshStart());

    int scalar = 0;
    int avx512Vl = 0;
    int withSecond = 0;
    int disagreed = 0;
    std::vector<double> scalarNs;
    std::vector<double> candidateNs;
    std::vector<double> ratios;
    std::vector<double> choiceNs;
    for (const KernelChoice& c : choices) {
        scalar += c.kernel == Md5KernelName(TMd5Kernel::mkScalar);
        avx512Vl += c.kernel == Md5KernelName(TMd5Kernel::mkAvx512Vl);
        withSecond += c.available;
        choiceNs.push_back(c.choiceNs);
        if (c.calibrated) {
            disagreed += !c.agrees;
            scalarNs.push_back(c.scalarNs);
            candidateNs.push_back(c.candidateNs);
            if (c.scalarNs > 0)
                ratios.push_back(c.candidateNs / c.scalarNs);
        }
    }
    const double choiceMedianUs = Median(choiceNs) / 1e3;
    const double choiceMaxUs = *std::max_element(choiceNs.begin(), choiceNs.end()) / 1e3;

    if (withSecond == 0) {
        // Nothing to count: every start took the one kernel there is, without
        // measuring anything.
        std::printf("only the scalar kernel runs here: %d of %d starts took it (%s; nothing to choose between, "
                    "so nothing was measured)\n",
                    scalar, starts,
                    Md5KernelOps(TMd5Kernel::mkAvx512Vl) ? "no AVX-512VL on this processor or its system"
                                                         : "this build has no AVX-512VL kernel");
        std::printf("the first use took median %.1f us, at most %.1f us\n", choiceMedianUs, choiceMaxUs);
        return scalar == starts ? 0 : 1;
    }

    std::printf("kernel chosen in %d fresh starts: avx512vl %d, scalar %d\n", starts, avx512Vl, scalar);
    if (withSecond != starts)
        std::printf("only %d of the %d starts could run AVX-512VL\n", withSecond, starts);
    if (!scalarNs.empty()) {
        std::printf("the measurement, median over the starts (each the fastest run of its rounds over 16 KiB): "
                    "scalar %.1f us, avx512vl %.1f us; avx512vl / scalar: median %.3f, from %.3f to %.3f "
                    "(taken below 0.970)\n",
                    Median(scalarNs) / 1e3, Median(candidateNs) / 1e3, ratios.empty() ? 0.0 : Median(ratios),
                    ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end()),
                    ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end()));
    }
    std::printf("the first use, measurement included, took median %.1f us, at most %.1f us\n", choiceMedianUs,
                choiceMaxUs);
    // The starts that took the scalar kernel where the other could run, each
    // with what it measured, so that a stray one can be told from a close call.
    int listed = 0;
    for (std::size_t i = 0; i < choices.size() && listed < 10; ++i) {
        const KernelChoice& c = choices[i];
        if (!c.available || c.kernel != Md5KernelName(TMd5Kernel::mkScalar))
            continue;
        std::printf("  start %zu took scalar: scalar %.1f us, avx512vl %.1f us%s\n", i + 1, c.scalarNs / 1e3,
                    c.candidateNs / 1e3, c.agrees ? "" : ", the two disagreed");
        ++listed;
    }
    if (disagreed > 0)
        std::printf("the AVX-512VL kernel reached other words than the scalar one in %d starts\n", disagreed);
    return disagreed == 0 && scalar + avx512Vl == starts ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: quorvel_bench FILE [--rounds N]\n"
                 "       quorvel_bench --file-vs-memory FILE [--rounds N]\n"
                 "       quorvel_bench --memory [MiB] [--rounds N]\n"
                 "       quorvel_bench --with-sha256 FILE [--rounds N]\n"
                 "       quorvel_bench --cycles [--samples N]\n"
                 "       quorvel_bench --kernel-starts [N]\n"
                 "       quorvel_bench --clock\n"
                 "       quorvel_bench --hash-only FILE [--peak-rss]\n");
    return 2;
}

int Run(int argc, char** argv)
{
    // KernelChoice is what KernelStarts starts, not for people: it is left
    // out of the usage.
    enum class Mode { File, FileVsMemory, Memory, WithSha256, Cycles, KernelStarts, KernelChoice, Clock, HashOnly };
    constexpr std::pair<std::string_view, Mode> modeFlags[] = {
        {"--memory", Mode::Memory},
        {"--file-vs-memory", Mode::FileVsMemory},
        {"--with-sha256", Mode::WithSha256},
        {"--cycles", Mode::Cycles},
        {"--kernel-starts", Mode::KernelStarts},
        {kernelChoiceFlag, Mode::KernelChoice},
        {"--clock", Mode::Clock},
        {"--hash-only", Mode::HashOnly},
    };
    std::vector<std::string_view> args(argv + 1, argv + argc);
    Mode mode = Mode::File;
    int modes = 0;
    int rounds = 7;
    int samples = 301;
    bool peakRss = false;
    std::uint64_t memoryMiB = 256;
    int starts = 100;
    std::string file;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--rounds" && i + 1 < args.size()) {
            rounds = std::atoi(std::string(args[++i]).c_str());
        } else if (a == "--samples" && i + 1 < args.size()) {
            samples = std::atoi(std::string(args[++i]).c_str());
        } else if (const auto named = std::find_if(std::begin(modeFlags), std::end(modeFlags),
                                                   [a](const auto& flag) { return flag.first == a; });
                   named != std::end(modeFlags)) {
            mode = named->second;
            ++modes;
            if (mode == Mode::Memory && i + 1 < args.size() && !args[i + 1].starts_with("--"))
                memoryMiB = std::strtoull(std::string(args[++i]).c_str(), nullptr, 10);
            if (mode == Mode::KernelStarts && i + 1 < args.size() && !args[i + 1].starts_with("--"))
                starts = std::atoi(std::string(args[++i]).c_str());
        } else if (a == "--peak-rss") {
            peakRss = true;
        } else if (!a.starts_with("--") && file.empty()) {
            file = a;
        } else {
            return Usage();
        }
    }
    const bool needsFile = mode == Mode::File || mode == Mode::FileVsMemory || mode == Mode::WithSha256
                           || mode == Mode::HashOnly;
    if (modes > 1 || rounds < 1 || samples < 1 || memoryMiB == 0 || starts < 1 || needsFile == file.empty()
        || (peakRss && mode != Mode::HashOnly) || (mode == Mode::KernelChoice && args.size() != 1))
        return Usage();

    if (mode == Mode::KernelChoice)
        return ReportKernelChoice();
    if (mode == Mode::KernelStarts)
        return KernelStarts(starts);

    if (mode == Mode::HashOnly) {
        std::printf("%s\n", OursFile(file).c_str());
        if (peakRss)
            std::fprintf(stderr, "peak resident memory: %ld KiB\n", PeakRssKiB());
        return 0;
    }
    if (mode == Mode::Clock) {
        const double ghz = RunningGHz();
        if (ghz > 0)
            std::printf("%.3f GHz\n", ghz);
        else
            std::printf("not measured on this processor\n");
        return 0;
    }

    OpenSslMd5 md5;
    if (mode == Mode::Cycles)
        return Cycles(md5, samples);
    if (mode == Mode::Memory) {
        // Random bytes, so that nothing in the data favours either side.
        std::vector<std::uint8_t> data(memoryMiB << 20);
        std::mt19937_64 random(20240517);
        for (std::size_t i = 0; i < data.size(); i += 8) {
            const std::uint64_t w = random();
            std::memcpy(&data[i], &w, std::min<std::size_t>(8, data.size() - i));
        }
        std::printf("in memory, %llu MiB\n", static_cast<unsigned long long>(memoryMiB));
        std::vector<Contender> contenders{
            {"ours MD5Update (16 KiB)", [&] { return OursUpdate(data); }, {}, {}, {}},
            {"ours MD5UpdateBuffer (block)", [&] { return OursUpdateBuffer(data); }, {}, {}, {}},
            {"OpenSSL MD5", [&] { return OpenSslMemory(md5, data); }, {}, {}, {}},
        };
        return Compare(contenders, data.size(), rounds);
    }

    const auto size = static_cast<std::uint64_t>(TFileStream(file, fmOpenRead).Size());
    std::printf("file %s\n", file.c_str());
    if (mode == Mode::FileVsMemory) {
        // Read once, outside the timing; the file stays in the page cache, so
        // what is left between the two is the reads and the checks around them.
        const std::vector<std::uint8_t> data = ReadWhole(file);
        std::vector<Contender> contenders{
            {"ours HashFile (cached file)", [&] { return OursFile(file); }, {}, {}, {}},
            {"ours MD5UpdateBuffer (memory)", [&] { return OursUpdateBuffer(data); }, {}, {}, {}},
        };
        return Compare(contenders, size, rounds);
    }
    if (mode == Mode::WithSha256) {
        // Each digest's row carries the other's too, so that the digests agree
        // across the rows as the comparison asks.
        std::string md5Alone;
        std::string sha256Alone;
        std::vector<Contender> contenders{
            {"ours HashFile + SHA-256", [&] { return OursFileWithSha256(file); }, {}, {}, {}},
            {"ours HashFile (MD5 alone)", [&] { return (md5Alone = OursFile(file)) + " " + sha256Alone; }, {}, {}, {}},
            {"system SHA-256 alone", [&] { return md5Alone + " " + (sha256Alone = Sha256File(file)); }, {}, {}, {}},
        };
        const int status = Compare(contenders, size, rounds);
        // The goal: no longer than the slower of the two alone, plus 5%.
        std::vector<double> toSlower;
        for (int r = 0; r < rounds; ++r)
            toSlower.push_back(contenders[0].seconds[r]
                               / std::max(contenders[1].seconds[r], contenders[2].seconds[r]));
        std::printf("ratio %s / slower alone (time): min %.3f, median %.3f\n", contenders[0].name, Min(toSlower),
                    Median(toSlower));
        return status;
    }
    std::vector<Contender> contenders{
        {"ours HashFile", [&] { return OursFile(file); }, {}, {}, {}},
        {"OpenSSL MD5 (same reads)", [&] { return OpenSslFile(md5, file); }, {}, {}, {}},
    };
    return Compare(contenders, size, rounds);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel_bench: %s\n", e.what());
        return 1;
    }
}
