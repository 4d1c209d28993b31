// Times the program's HashFile path alone, round after round within one
// process, so that a program's start-up (Wine's, above all) is not counted.
// It needs nothing beyond the hashing library, so the same source builds for
// Linux and for Windows, and compare.sh runs both builds over one cached file
// to set the Windows build under Wine against the Linux one.
//
//   quorvel_filebench FILE [--rounds N]
//
// Prints one line per round, "round K: SECONDS s", then "digest HEX"
// (lowercase). Windows: FILE is taken in the process's ANSI code page, which
// covers the plain paths the benchmark makes (Z:\tmp\... under Wine).

#include "MD5ThUnit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string s)
{
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'F')
            ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

int Usage()
{
    std::fprintf(stderr, "usage: quorvel_filebench FILE [--rounds N]\n");
    return 2;
}

int Run(int argc, char** argv)
{
    std::string file;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!a.starts_with("--") && file.empty())
            file = a;
        else
            return Usage();
    }
    if (file.empty() || rounds < 1)
        return Usage();

    std::string digest;
    for (int round = 1; round <= rounds; ++round) {
        // A worker of its own each round, as each job has; never resumed, so
        // HashFile runs on this thread.
        CMd5Thread worker;
        worker.FProgressMsg = 0;
        const auto start = Clock::now();
        std::string got = Lower(worker.HashFile(file));
        const std::chrono::duration<double> took = Clock::now() - start;
        std::printf("round %d: %.6f s\n", round, took.count());
        std::fflush(stdout);
        if (!digest.empty() && got != digest) {
            std::fprintf(stderr, "quorvel_filebench: the digest changed between rounds\n");
            return 1;
        }
        digest = std::move(got);
    }
    std::printf("digest %s\n", digest.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel_filebench: %s\n", e.what());
        return 1;
    }
}
