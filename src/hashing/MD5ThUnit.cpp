#include "MD5ThUnit.h"

#include "FileStream.h"
#include "SysUtils.h"

#include <cmath>
#include <limits>
#include <vector>

// The percentage must come out the same wherever the program is built: it is
// defined by x87 extended arithmetic (a 64-bit significand), which long double
// is with GCC and Clang on x86. Elsewhere the two roundings would need an
// exact integer emulation; until then, refuse to build rather than show other
// numbers.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::radix == 2,
              "long double must be the x87 extended format (64-bit significand)");

std::int32_t BlockPercent(std::uint64_t i, std::uint64_t n)
{
    // Both counts convert exactly; the quotient and the product are each
    // rounded to 64 significant bits, and nearbyintl rounds half to even in the
    // default rounding mode, which the program never changes.
    const long double quotient = static_cast<long double>(i) / static_cast<long double>(n);
    const long double percent = quotient * 100.0L;
    return static_cast<std::int32_t>(std::nearbyintl(percent));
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
    Synchronize([this, &path] {
        // A name with no folder part stays relative: a delimiter put before
        // it would name a file in the root folder instead.
        path = FFileDat->FilePath.empty() ? FFileDat->FileName
                                          : IncludeTrailingPathDelimiter(FFileDat->FilePath) + FFileDat->FileName;
    });
    if (Terminated())
        return;
    FDigest = HashFile(path);
    if (!Terminated()) {
        Synchronize([this] {
            FFileDat->MD5Str = LowerCase(FDigest);
            if (FShowDigest)
                FShowDigest();
        });
    }
}

std::string CMd5Thread::HashFile(const std::string& path)
{
    std::string result;
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    std::vector<std::uint8_t> block(BufSize);

    TMD5Context context;
    MD5Init(context);

    const auto size = static_cast<std::uint64_t>(stream.Size());
    const std::uint64_t blocks = size / BufSize;
    const auto rest = static_cast<std::int32_t>(size % BufSize);
    stream.SetPosition(0);

    for (std::uint64_t i = 0; i < blocks; ++i) {
        // A short read means the file shrank or could not be read: hashing the
        // stale bytes left in the block would give a digest of nothing real.
        stream.ReadBuffer(block.data(), BufSize);
        MD5UpdateBuffer(context, block.data(), BufSize);
        if (FProgressMsg != 0) {
            // The block just hashed counts as i of blocks, not i + 1: the first
            // block reports 0 (never posted) and only large files reach 100.
            const std::int32_t percent = BlockPercent(i, blocks);
            if (percent != FLastPercent) {
                FLastPercent = percent;
                PostMessage(FProgressWnd, FProgressMsg, static_cast<WPARAM>(percent), 0);
            }
        }
        if (Terminated())
            break;
    }
    if (!Terminated() && rest > 0) {
        stream.ReadBuffer(block.data(), rest);
        MD5UpdateBuffer(context, block.data(), rest);
    }
    // The size is only what the file system says: /proc and many virtual or
    // network files report 0 or less than they hold. The digest covers the
    // file up to its real end, as md5sum's does; the size drove only the
    // percentages, so nothing more is posted.
    while (!Terminated()) {
        const std::int32_t got = stream.Read(block.data(), BufSize);
        if (got == 0)
            break;
        MD5UpdateBuffer(context, block.data(), got);
    }
    if (Terminated())
        return result;

    // The file may have been rewritten behind us; its digest would then describe
    // a mixture of two versions that never existed as such.
    stream.CheckUnchanged();

    std::uint8_t digest[16];
    MD5Final(digest, context);
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    result.reserve(32);
    for (const std::uint8_t byte : digest) {
        result += hexDigits[byte >> 4];
        result += hexDigits[byte & 0x0F];
    }
    return result;
}
