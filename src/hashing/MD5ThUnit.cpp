#include "MD5ThUnit.h"

#include "ReadAhead.h"
#include "SideDigest.h"

#include "FileStream.h"
#include "SysUtils.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// The percentage is defined by x87 extended arithmetic: i / n rounded to a
// 64-bit significand, times 100 rounded to a 64-bit significand, then rounded
// to the nearest integer with ties to even. It is computed here exactly in
// integers, so that every compiler and processor gives the same numbers.
__extension__ typedef unsigned __int128 Wide;

// value / 2^shift rounded to an integer, ties to even; a negative shift
// multiplies.
Wide roundShifted(Wide value, int shift)
{
    if (shift <= 0)
        return value << -shift;
    if (shift >= 128)
        return 0;  // below a half: value < 2^127
    const Wide whole = value >> shift;
    const Wide rest = value - (whole << shift);
    const Wide half = Wide(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1)))
        return whole + 1;
    return whole;
}

int bitLength(Wide value)
{
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

}  // namespace

std::int32_t BlockPercent(std::uint64_t i, std::uint64_t n)
{
    if (i == 0 || n == 0)
        return 0;
    // The quotient as q * 2^-k with a 64-bit significand: 2^63 <= q < 2^64.
    // i < 2^64 and q < 2^64 keep i * 2^k below 2^128.
    int k = bitLength(n) - bitLength(i) + 63;
    while (k > 0 && (Wide(i) << k) / n >= (Wide(1) << 64))
        --k;
    while ((Wide(i) << k) / n < (Wide(1) << 63))
        ++k;
    const Wide scaled = Wide(i) << k;
    Wide q = scaled / n;
    const Wide rest = scaled % n;
    if (2 * rest > n || (2 * rest == n && (q & 1)))
        ++q;
    if (q == (Wide(1) << 64)) {
        q >>= 1;
        --k;
    }
    // The product q * 100 * 2^-k, its significand rounded back to 64 bits.
    const Wide product = q * 100;
    const int dropped = bitLength(product) > 64 ? bitLength(product) - 64 : 0;
    Wide p = roundShifted(product, dropped);
    int exponent = dropped - k;  // the value is p * 2^exponent
    if (bitLength(p) > 64) {
        p >>= 1;
        ++exponent;
    }
    return static_cast<std::int32_t>(roundShifted(p, -exponent));
}

std::string RecordPath(const TFileDat& record)
{
    return record.FilePath.empty() ? record.FileName : IncludeTrailingPathDelimiter(record.FilePath) + record.FileName;
}

void CMd5Thread::Execute()
{
    if (Terminated())
        return;
    // The worker shares the job record with the window, so the record lives
    // while any step of the worker may touch it. It is read and written only
    // in steps run on the main thread, which never run once the window has
    // let the worker go: a stopped job never stores a digest.
    std::string path;
    Synchronize([this, &path] { path = RecordPath(*FFileDat); });
    if (Terminated())
        return;
    bool elsewhere = false;
    if (FPlanRead) {
        TReadPlan plan = FPlanRead();
        FSideKinds.insert(FSideKinds.end(), plan.More.begin(), plan.More.end());
        if (plan.CompareWith)
            FCompareWith = std::move(plan.CompareWith);
        if (plan.Path && *plan.Path != path) {
            path = std::move(*plan.Path);
            elsewhere = true;
        }
    }
    if (Terminated())
        return;
    FDigest = HashFile(path);
    if (!Terminated()) {
        Synchronize([this, &path, elsewhere] {
            if (elsewhere) {
                FFileDat->FileName = ExtractFileName(path);
                FFileDat->FilePath = ExtractFilePath(path);
            }
            FFileDat->MD5Str = LowerCase(FDigest);
            FFileDat->OtherDigests.clear();
            for (const auto& [kind, hex] : FResult.Digests)
                if (IsLibraryKind(kind))
                    FFileDat->OtherDigests[kind] = hex;
            if (FShowDigest)
                FShowDigest();
        });
    }
}

std::string CMd5Thread::HashFile(const std::string& path)
{
    std::string result;
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    FResult = TReadResult{};
    FResult.Identity = stream.Identity();
    if (FSameFileAs && !(FResult.Identity == *FSameFileAs))
        throw EStreamError(TStreamFailure::sfChangedSince,
                           "File \"" + path + "\" is not the file, or not as it was, when it was read before");

    TMD5Context context;
    MD5Init(context);
    const auto size = static_cast<std::uint64_t>(stream.Size());
    FReportedSize.store(size, std::memory_order_relaxed);
    FBytesRead.store(0, std::memory_order_relaxed);
    const std::uint64_t blocks = size / BufSize;

    // This thread reads, so that the file stays with the thread that opened
    // it: the system tells that thread when a lease breaks, and a stop
    // interrupts the read it is in. The digests take the buffers on helper
    // threads of this one's (at its priority): MD5 while the next buffer is
    // read, each SHA kind asked for (once) beside it, and a second file's
    // comparison.
    TReadAhead readAhead;
    const auto stopAsked = [this] { return Terminated(); };
    std::vector<std::unique_ptr<TSideDigest>> sides;
    std::optional<TReadAheadThread> md5;
    std::optional<TSideComparison> comparison;
    // Whatever way this function leaves, the digests' threads are told to
    // give up first, and are then waited for as they go; also when one of
    // them could not start, and those started before it wait for buffers
    // that will never come.
    struct StopOnLeaving {
        TReadAhead& readAhead;
        ~StopOnLeaving() { readAhead.Stop(); }
    } stopOnLeaving{readAhead};
    for (const TDigestKind kind : FSideKinds) {
        const bool asked = std::any_of(sides.begin(), sides.end(),
                                       [kind](const auto& side) { return side->Kind() == kind; });
        if (!asked)
            sides.push_back(std::make_unique<TSideDigest>(kind, readAhead, stopAsked));
    }
    // A second file compared in the same read: one the system has no
    // thread for says so, and the file's digest goes on without it.
    if (FCompareWith) {
        try {
            comparison.emplace(*FCompareWith, readAhead, stopAsked);
        } catch (const std::system_error&) {
            FResult.Comparison = TComparison{false, std::current_exception()};
        }
    }
    const std::size_t md5Reader = readAhead.AddReader();
    md5.emplace([&] { hashBlocks(context, readAhead, md5Reader, blocks); });

    stream.SetPosition(0);
    const auto buffer = static_cast<std::int32_t>(readAhead.BufferSize());
    // Up to the reported size: a short read means the file shrank or could
    // not be read, and hashing stale bytes would give a digest of nothing
    // real. Nothing is read once the job is stopped.
    for (std::uint64_t at = 0; at < size;) {
        std::uint8_t* const room = readAhead.Room();
        if (!room || Terminated())
            break;
        const auto want = static_cast<std::int32_t>(std::min<std::uint64_t>(size - at, std::uint64_t(buffer)));
        stream.ReadBuffer(room, want);
        readAhead.Publish(static_cast<std::size_t>(want));
        at += static_cast<std::uint64_t>(want);
    }
    // The size is only what the file system says: /proc and many virtual or
    // network files report 0 or less than they hold. The digest covers the
    // file up to its real end, as md5sum's does; the size drove only the
    // percentages, so nothing more is posted.
    for (;;) {
        std::uint8_t* const room = readAhead.Room();
        if (!room || Terminated())
            break;
        const std::int32_t got = stream.Read(room, buffer);
        if (got == 0)
            break;
        readAhead.Publish(static_cast<std::size_t>(got));
    }
    readAhead.End();
    // The file may have been rewritten behind us; its digest would then
    // describe a mixture of two versions that never existed as such.
    if (!Terminated() && !readAhead.Stopped())
        stream.CheckUnchanged();

    if (const std::exception_ptr failed = md5->Finish())
        std::rethrow_exception(failed);
    if (Terminated())
        return result;
    for (const auto& side : sides)
        FResult.Digests[side->Kind()] = side->Finish();
    if (comparison)
        FResult.Comparison = comparison->Finish();
    if (!FMd5)
        return result;
    std::uint8_t digest[16];
    MD5Final(digest, context);
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    result.reserve(32);
    for (const std::uint8_t byte : digest) {
        result += hexDigits[byte >> 4];
        result += hexDigits[byte & 0x0F];
    }
    FResult.Digests[TDigestKind::dkMd5] = LowerCase(result);
    return result;
}

void CMd5Thread::hashBlocks(TMD5Context& context, TReadAhead& readAhead, std::size_t reader, std::uint64_t blocks)
{
    try {
        // Fed block by block as the file is laid out, whatever the buffers'
        // size: the percentage follows each full block, and a stop is looked
        // at after each, so that it takes effect within one block.
        // A clock read per block costs some 20 ns beside the block's tens of
        // microseconds of hashing.
        auto lastReport = std::chrono::steady_clock::now();
        readAhead.TakeInPieces(reader, BufSize, [&](std::span<const std::uint8_t> bytes, std::uint64_t end) {
            if (FMd5)
                MD5UpdateBuffer(context, bytes.data(), static_cast<std::int32_t>(bytes.size()));
            FBytesRead.store(end, std::memory_order_relaxed);
            bool reported = false;
            if (end % BufSize == 0 && end / BufSize <= blocks && FProgressMsg != 0) {
                // The block just hashed counts as i of blocks, not i + 1: the
                // first block reports 0 (never posted) and only large files
                // reach 100.
                const std::int32_t percent = BlockPercent(end / BufSize - 1, blocks);
                if (percent != FLastPercent) {
                    FLastPercent = percent;
                    PostMessage(FProgressWnd, FProgressMsg, static_cast<WPARAM>(percent), 0);
                    reported = true;
                }
            }
            // The window says the speed with every percentage; between two
            // that lie far apart, on its own.
            if (FSpeedMsg != 0) {
                const auto now = std::chrono::steady_clock::now();
                if (!reported && now - lastReport >= SpeedReportEvery) {
                    PostMessage(FProgressWnd, FSpeedMsg, 0, 0);
                    reported = true;
                }
                if (reported)
                    lastReport = now;
            }
            return !Terminated();
        });
    } catch (...) {
        readAhead.Stop();
        throw;
    }
}
