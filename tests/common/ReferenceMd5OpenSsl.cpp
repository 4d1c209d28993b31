// The context-level calls (MD5_Init, MD5_Update with a chosen state) are
// deprecated in OpenSSL 3 but are the only way to hand OpenSSL a chosen state
// and bit count.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "ReferenceMd5.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

std::string hex(const unsigned char* digest, unsigned int length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // The high nibble comes first: 0xa7 gives index 10, 'a', then index 7, '7'.
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

}  // namespace

std::string ReferenceMd5(const void* data, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
    return hex(digest, length);
}

std::string ReferenceMd5OfFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
    std::vector<char> chunk(1 << 20);
    ssize_t got;
    // A short read is just a smaller piece. Both the end of the file (0) and an error (-1) leave
    // the loop.
    while ((got = ::read(fd, chunk.data(), chunk.size())) > 0)
        EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(got));
    ::close(fd);
    // An error partway gives an empty string, not the digest of the part read. An empty file
    // passes on and gets the digest of no bytes.
    if (got < 0)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return hex(digest, length);
}

struct ReferenceMd5Context::Impl {
    MD5_CTX context;
};

ReferenceMd5Context::ReferenceMd5Context() : m(std::make_unique<Impl>())
{
    MD5_Init(&m->context);
}

ReferenceMd5Context::~ReferenceMd5Context() = default;

// Replaces the chaining words alone; the bit count and any buffered bytes stay as they were.
void ReferenceMd5Context::SetState(const std::array<std::uint32_t, 4>& words)
{
    m->context.A = words[0];
    m->context.B = words[1];
    m->context.C = words[2];
    m->context.D = words[3];
}

void ReferenceMd5Context::SetBitCount(std::uint32_t low, std::uint32_t high)
{
    // OpenSSL keeps the buffer's fill in a field of its own, which is not touched here, so the
    // count has to agree with it. With 3 bytes waiting, low = 536 fits: 536 / 8 = 67, and 67 mod
    // 64 = 3.
    m->context.Nl = low;
    m->context.Nh = high;
}

void ReferenceMd5Context::Update(const void* data, std::size_t size)
{
    MD5_Update(&m->context, data, size);
}

std::array<std::uint32_t, 4> ReferenceMd5Context::State() const
{
    // These words cover complete 64-byte blocks only; bytes still in the buffer do not show in
    // them yet.
    return {m->context.A, m->context.B, m->context.C, m->context.D};
}

std::array<std::uint8_t, 16> ReferenceMd5Context::Final()
{
    std::array<std::uint8_t, 16> digest{};
    // The padding ends with the 64-bit count, so a value given to SetBitCount goes into the
    // digest.
    MD5_Final(digest.data(), &m->context);
    return digest;
}
