#pragma once
// The hashing worker: MD5 (RFC 1321) of one file on a thread of its own, with
// the percentage posted to a window and the digest handed to the main thread.

#include "FileStream.h"
#include "ReadResult.h"
#include "Messages.h"
#include "LibraryDigest.h"
#include "SideComparison.h"
#include "Thread.h"
#include "support.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Size of one read block; the digest is fed from it in pieces of at most
// ScratchSize bytes.
inline constexpr std::uint32_t BufSize = 31744;
inline constexpr std::int32_t ScratchSize = 16384;
// How often the speed is worth saying again while the percentage stays.
inline constexpr std::chrono::milliseconds SpeedReportEvery{500};

class TReadAhead;

struct TMD5Context {
    std::uint32_t State[4];  // the chaining words A, B, C, D
    std::uint32_t Count[2];  // message length in bits, low word first
    std::uint8_t Buffer[64]; // input not yet transformed
};

// The percentage done after full block i (counting from 0) of n, rounded to
// the nearest integer with ties to even, computed as i / n * 100 with both
// intermediate results rounded to a 64-bit significand.
std::int32_t BlockPercent(std::uint64_t i, std::uint64_t n);

// The record's file, its folder and name joined, as the worker opens it; a
// name with no folder part stays relative (a delimiter put before it would
// name a file in the root folder instead).
std::string RecordPath(const TFileDat& record);

class CMd5Thread : public TThread {
public:
    CMd5Thread() = default;  // created suspended, as every TThread

    std::string FDigest;            // as HashFile returned it: upper-case hex, or empty
    // The job, shared with the creator, so that it lives as long as the
    // worker that may touch it; touched only on the main thread.
    std::shared_ptr<TFileDat> FFileDat;
    std::int32_t FLastPercent = 0;  // the last percentage posted
    // For the window's speed and time left: the size the file reports, and
    // the bytes hashed so far, written as the job goes.
    std::atomic<std::uint64_t> FReportedSize{0};
    std::atomic<std::uint64_t> FBytesRead{0};
    std::uint32_t FProgressMsg = 0; // message number of progress reports; 0: none
    HWND FProgressWnd = 0;          // receiver of progress reports
    // Message number of speed reports to FProgressWnd (wParam and lParam 0);
    // 0: none. One is posted when SpeedReportEvery has passed with no
    // percentage posted: on a huge file a percentage point takes minutes,
    // and the window's speed and time left would say nothing meanwhile.
    std::uint32_t FSpeedMsg = 0;
    // SHA digests to compute in the same read, each on a thread of its own
    // (see SideDigest.h); none: MD5 alone. Execute hands them on as
    // FFileDat->OtherDigests.
    std::vector<TDigestKind> FSideKinds;
    // When set, runs on the worker's thread before the file is opened: the
    // creator looks there at what it cannot look at without waiting. It may
    // ask for more SHA kinds, and name another file to read in place of the
    // record's, which the record then names once the digest is stored.
    struct TReadPlan {
        std::optional<std::string> Path;
        std::vector<TDigestKind> More;
        // A second file to compare with the file read, in the same read.
        std::optional<std::string> CompareWith;
    };
    std::function<TReadPlan()> FPlanRead;
    // Whether the read computes MD5: a read that only checks a SHA digest
    // leaves it out, and HashFile then gives an empty MD5 digest.
    bool FMd5 = true;
    // A second file HashFile compares with the file byte for byte, in the
    // same read, on a thread of its own.
    std::optional<std::string> FCompareWith;
    // What HashFile found: every digest, the file as it opened it, the
    // comparison.
    TReadResult FResult;
    // When set, the file must be that one, as it was then: a read that
    // completes an earlier one must judge the very bytes that read saw, so
    // another file (or this one rewritten) raises EStreamError
    // (sfChangedSince) before anything is read.
    std::optional<TFileIdentity> FSameFileAs;
    // Run on the main thread, through Synchronize, once FFileDat->MD5Str holds
    // the digest. The creator supplies it (the window that shows the digest).
    TThreadMethod FShowDigest;

    // The digest of the named file, up to its real end whatever size it
    // reports, as 32 upper-case hex digits, or empty when the thread was told
    // to stop. Raises EStreamError when the file cannot be opened, ends
    // before its reported size, cannot be read, or changed while it was read.
    std::string HashFile(const std::string& path);

    // RFC 1321 over a context the caller owns.
    void MD5Init(TMD5Context& context);
    void MD5Update(TMD5Context& context, const std::uint8_t* input, std::int32_t count);
    void MD5Final(std::uint8_t (&digest)[16], TMD5Context& context);
    void MD5Transform(std::uint32_t (&state)[4], const std::uint8_t (&block)[64]);
    // Feeds count bytes through a scratch area of ScratchSize bytes.
    void MD5UpdateBuffer(TMD5Context& context, const std::uint8_t* source, std::int32_t count);

protected:
    void Execute() override;

private:
    // HashFile's MD5, on a thread of its own: the read's buffers as they
    // come, the percentages after each full block of the reported size.
    void hashBlocks(TMD5Context& context, TReadAhead& readAhead, std::size_t reader, std::uint64_t blocks);

    std::unique_ptr<std::uint8_t[]> m_scratch;  // MD5UpdateBuffer's, made once
};
