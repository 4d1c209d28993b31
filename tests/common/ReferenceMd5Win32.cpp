// Windows' own MD5: the CNG provider (bcrypt.dll) for whole messages and
// files, and advapi32.dll's RFC 1321 context functions where a chosen state
// is needed.

#include "ReferenceMd5.h"
#include "TestWin32.h"

#include <bcrypt.h>

#include <vector>

namespace {

// advapi32.dll's context, as RFC 1321's reference code lays it out: the bit
// count, the chaining words, the waiting bytes, and the digest MD5Final
// writes.
struct MD5_CTX {
    ULONG i[2];
    ULONG buf[4];
    unsigned char in[64];
    unsigned char digest[16];
};
extern "C" {
void WINAPI MD5Init(MD5_CTX* context);
void WINAPI MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int length);
void WINAPI MD5Final(MD5_CTX* context);
}

// Two characters per byte, high half first: the byte 0x3f becomes "3f", and 16 bytes become 32
// characters.
std::string hex(const unsigned char* digest, std::size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

// One CNG hash object; empty digest text when any step fails.
class CngMd5 {
public:
    // A negative NTSTATUS is a failure. The || stops at the first one, so no hash is created from
    // a provider that did not open; m_failed then turns later calls into no-ops.
    CngMd5()
    {
        if (BCryptOpenAlgorithmProvider(&m_algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0) < 0
            || BCryptCreateHash(m_algorithm, &m_hash, nullptr, 0, nullptr, 0, 0) < 0)
            m_failed = true;
    }
    // The hash goes before the provider it was created from. Either handle is still null if the
    // constructor failed before reaching it.
    ~CngMd5()
    {
        if (m_hash)
            BCryptDestroyHash(m_hash);
        if (m_algorithm)
            BCryptCloseAlgorithmProvider(m_algorithm, 0);
    }
    // BCryptHashData counts in a 32-bit ULONG, so larger input goes in pieces of at most 1 GiB:
    // 2.5 GiB is hashed as 1, 1 and 0.5. The const is cast away only because the function's
    // parameter lacks it.
    void update(const void* data, std::size_t size)
    {
        auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
        while (!m_failed && size > 0) {
            const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
            // A failed piece ends the loop and stays recorded, so finish() cannot return the
            // digest of a partial message.
            m_failed = BCryptHashData(m_hash, bytes, piece, 0) < 0;
            bytes += piece;
            size -= piece;
        }
    }
    // Call it once, after the last update(): a CNG hash created without the reusable flag takes no
    // more data once finished.
    std::string finish()
    {
        unsigned char digest[16];
        if (m_failed || BCryptFinishHash(m_hash, digest, sizeof digest, 0) < 0)
            return {};
        return hex(digest, sizeof digest);
    }

private:
    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    BCRYPT_HASH_HANDLE m_hash = nullptr;
    bool m_failed = false;
};

}  // namespace

std::string ReferenceMd5(const void* data, std::size_t size)
{
    CngMd5 md5;
    md5.update(data, size);
    return md5.finish();
}

// Gives an empty string when the file cannot be opened or a read fails; an empty file still gives
// a digest, that of no bytes.
std::string ReferenceMd5OfFile(const std::string& path)
{
    // Shared for reading and writing, so that it reads whatever the code under
    // test may have open.
    const HANDLE file = CreateFileW(TestUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    CngMd5 md5;
    std::vector<char> chunk(1 << 20);
    DWORD got = 0;
    bool ok = true;
    // At the end of the file ReadFile succeeds with zero bytes, while an error makes it return
    // false. Keeping the result in ok tells the two apart after the loop.
    while ((ok = ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) && got > 0)
        md5.update(chunk.data(), got);
    CloseHandle(file);
    return ok ? md5.finish() : std::string();
}

struct ReferenceMd5Context::Impl {
    MD5_CTX context;
};

ReferenceMd5Context::ReferenceMd5Context() : m(std::make_unique<Impl>())
{
    // Sets MD5's standard starting state, so SetState and SetBitCount have effect only when called
    // after construction.
    MD5Init(&m->context);
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
ReferenceMd5Context::~ReferenceMd5Context() = default;

// Replaces the chaining words only; the bit count and the waiting bytes stay as they were.
void ReferenceMd5Context::SetState(const std::array<std::uint32_t, 4>& words)
{
    for (int k = 0; k < 4; ++k)
        m->context.buf[k] = words[static_cast<std::size_t>(k)];
}

// The count is in bits, low word first. MD5 also derives from it how many bytes wait in the block:
// 512 means one whole block done and none waiting, 520 means one byte waiting.
void ReferenceMd5Context::SetBitCount(std::uint32_t low, std::uint32_t high)
{
    m->context.i[0] = low;
    m->context.i[1] = high;
}

// The length parameter is a 32-bit unsigned int, hence pieces of at most 1 GiB as in
// CngMd5::update.
void ReferenceMd5Context::Update(const void* data, std::size_t size)
{
    auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const auto piece = static_cast<unsigned int>(std::min<std::size_t>(size, 1u << 30));
        MD5Update(&m->context, bytes, piece);
        bytes += piece;
        size -= piece;
    }
}

std::array<std::uint32_t, 4> ReferenceMd5Context::State() const
{
    return {m->context.buf[0], m->context.buf[1], m->context.buf[2], m->context.buf[3]};
}

// MD5Final pads and processes the last block inside the context itself, so State() must be read
// before this to get the words reached by Update.
std::array<std::uint8_t, 16> ReferenceMd5Context::Final()
{
    MD5Final(&m->context);
    std::array<std::uint8_t, 16> digest{};
    std::copy(std::begin(m->context.digest), std::end(m->context.digest), digest.begin());
    return digest;
}
