// Measures the program's MD5 against OpenSSL's (libcrypto, hand-written
// assembly on x86-64) in one process, alternating over the same bytes, so
// that both see the same page cache, clock and machine load.
//
//   quorvel_bench FILE [--rounds N]      the program's HashFile path vs OpenSSL
//                                        reading the same file in the same blocks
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

#include "FileStream.h"
#include "MD5ThUnit.h"
#include "ShaDigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <time.h>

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
    worker.FSideAlgorithms = {TShaAlgorithm::saSha256};
    const std::string md5 = Lower(worker.HashFile(path));
    return md5 + " " + worker.FSideDigests[TShaAlgorithm::saSha256];
}

// The system's SHA-256 alone over the same reads.
std::string Sha256File(const std::string& path)
{
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    std::vector<std::uint8_t> block(BufSize);
    TShaDigest sha(TShaAlgorithm::saSha256);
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

// Runs the contenders in turn, round after round (one untimed warm-up round
// first), and reports each against the last one, the reference.
int Compare(std::vector<Contender>& contenders, std::uint64_t bytes, int rounds)
{
    for (int round = -1; round < rounds; ++round) {
        for (Contender& c : contenders) {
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
    const double referenceMedian = Median(reference.seconds);
    bool agree = true;
    std::printf("bytes: %llu, rounds: %d (median)\n", static_cast<unsigned long long>(bytes), rounds);
    for (const Contender& c : contenders) {
        const double median = Median(c.seconds);
        std::printf("%-28s %9.1f MB/s  %.4f s  digest %s\n", c.name, static_cast<double>(bytes) / median / 1e6,
                    median, c.digest.c_str());
        agree = agree && c.digest == reference.digest;
    }
    // The ratio of the medians, the median of the ratios within each round
    // (the two ran back to back, under the same load), and the same by
    // processor time, which leaves out the time the process waited for a
    // processor on a busy machine.
    for (std::size_t i = 0; i + 1 < contenders.size(); ++i) {
        std::vector<double> paired;
        std::vector<double> pairedCpu;
        for (int r = 0; r < rounds; ++r) {
            paired.push_back(contenders[i].seconds[r] / reference.seconds[r]);
            pairedCpu.push_back(contenders[i].cpuSeconds[r] / reference.cpuSeconds[r]);
        }
        std::printf("ratio %s / %s (time): %.3f (median of rounds: %.3f; processor time: %.3f)\n",
                    contenders[i].name, reference.name, Median(contenders[i].seconds) / referenceMedian,
                    Median(paired), Median(pairedCpu));
    }
    std::printf("digests agree: %s\n", agree ? "yes" : "NO");
    std::printf("peak resident memory: %ld KiB\n", PeakRssKiB());
    return agree ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: quorvel_bench FILE [--rounds N]\n"
                 "       quorvel_bench --memory [MiB] [--rounds N]\n"
                 "       quorvel_bench --with-sha256 FILE [--rounds N]\n"
                 "       quorvel_bench --hash-only FILE [--peak-rss]\n");
    return 2;
}

int Run(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    int rounds = 7;
    bool memory = false;
    bool hashOnly = false;
    bool peakRss = false;
    bool withSha256 = false;
    std::uint64_t memoryMiB = 256;
    std::string file;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--rounds" && i + 1 < args.size()) {
            rounds = std::atoi(std::string(args[++i]).c_str());
        } else if (a == "--memory") {
            memory = true;
            if (i + 1 < args.size() && !args[i + 1].starts_with("--"))
                memoryMiB = std::strtoull(std::string(args[++i]).c_str(), nullptr, 10);
        } else if (a == "--hash-only") {
            hashOnly = true;
        } else if (a == "--with-sha256") {
            withSha256 = true;
        } else if (a == "--peak-rss") {
            peakRss = true;
        } else if (!a.starts_with("--") && file.empty()) {
            file = a;
        } else {
            return Usage();
        }
    }
    if (rounds < 1 || (memory == !file.empty()) || (hashOnly && file.empty()) || memoryMiB == 0
        || (withSha256 && (memory || hashOnly)))
        return Usage();

    if (hashOnly) {
        std::printf("%s\n", OursFile(file).c_str());
        if (peakRss)
            std::fprintf(stderr, "peak resident memory: %ld KiB\n", PeakRssKiB());
        return 0;
    }

    OpenSslMd5 md5;
    if (memory) {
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
    if (withSha256) {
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
        std::printf("ratio %s / slower alone (time): min %.3f, median of rounds %.3f\n", contenders[0].name,
                    *std::min_element(toSlower.begin(), toSlower.end()), Median(toSlower));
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
