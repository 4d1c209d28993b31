// The library's digests on Windows: CNG (bcrypt.dll) for SHA-1 and the SHA-2
// kinds it has, libgcrypt (linked in) for SHA-224, SHA-3 and BLAKE2b, which
// CNG lacks on the systems the program runs on. A CNG provider is opened
// once for the program; each digest has a hash object of its own, made
// reusable so that a finished message starts the next at once.

#include "LibraryDigest.h"

#include "WinApi.h"

#include <bcrypt.h>
#include <gcrypt.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

const wchar_t* cngNameOf(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkSha1:
        return BCRYPT_SHA1_ALGORITHM;
    case TDigestKind::dkSha256:
        return BCRYPT_SHA256_ALGORITHM;
    case TDigestKind::dkSha384:
        return BCRYPT_SHA384_ALGORITHM;
    case TDigestKind::dkSha512:
        return BCRYPT_SHA512_ALGORITHM;
    default:
        return nullptr;
    }
}

int gcryptAlgorithmOf(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkSha224:
        return GCRY_MD_SHA224;
    case TDigestKind::dkSha3_256:
        return GCRY_MD_SHA3_256;
    case TDigestKind::dkSha3_512:
        return GCRY_MD_SHA3_512;
    case TDigestKind::dkBlake2b:
        return GCRY_MD_BLAKE2B_512;
    default:
        return 0;
    }
}

// The providers, opened at first use and kept: opening one costs more than
// hashing a small file. Safe to share between threads, as CNG documents.
BCRYPT_ALG_HANDLE providerOf(TDigestKind kind)
{
    static std::mutex lock;
    static BCRYPT_ALG_HANDLE providers[AllDigestKinds.size()] = {};
    const auto index = static_cast<std::size_t>(kind);
    std::lock_guard<std::mutex> guard(lock);
    if (!providers[index]) {
        BCRYPT_ALG_HANDLE provider = nullptr;
        if (BCryptOpenAlgorithmProvider(&provider, cngNameOf(kind), nullptr, BCRYPT_HASH_REUSABLE_FLAG) < 0
            && BCryptOpenAlgorithmProvider(&provider, cngNameOf(kind), nullptr, 0) < 0)
            throw std::runtime_error("the system has no such digest");
        providers[index] = provider;
    }
    return providers[index];
}

// libgcrypt wants its version checked once before any other call, and to be
// told that its set-up is over; no secure memory is needed for digests.
void startGcrypt()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            throw std::runtime_error("libgcrypt is older than the one the program was built with");
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

}  // namespace

struct TLibraryDigest::Impl {
    // CNG's, for its kinds.
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<UCHAR> object;
    BCRYPT_ALG_HANDLE provider = nullptr;
    // libgcrypt's, for the rest.
    gcry_md_hd_t gcrypt = nullptr;
    int algorithm = 0;

    void start()
    {
        if (gcrypt) {
            gcry_md_reset(gcrypt);
            return;
        }
        if (hash)
            BCryptDestroyHash(hash);
        hash = nullptr;
        if (BCryptCreateHash(provider, &hash, object.data(), static_cast<ULONG>(object.size()), nullptr, 0, 0) < 0)
            throw std::runtime_error("the system refused to start a digest");
    }
};

TLibraryDigest::TLibraryDigest(TDigestKind kind) : m(std::make_unique<Impl>()), m_kind(kind)
{
    if (const int algorithm = gcryptAlgorithmOf(kind)) {
        startGcrypt();
        if (gcry_md_open(&m->gcrypt, algorithm, 0) != 0)
            throw std::runtime_error("libgcrypt refused to start a digest");
        m->algorithm = algorithm;
        return;
    }
    if (!cngNameOf(kind))
        throw std::runtime_error("no library here computes such a digest");
    m->provider = providerOf(kind);
    DWORD objectSize = 0;
    ULONG written = 0;
    if (BCryptGetProperty(m->provider, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
                          sizeof objectSize, &written, 0)
        < 0)
        throw std::runtime_error("the system refused a digest's size");
    m->object.resize(objectSize);
    m->start();
}

TLibraryDigest::~TLibraryDigest()
{
    if (m->gcrypt)
        gcry_md_close(m->gcrypt);
    if (m->hash)
        BCryptDestroyHash(m->hash);
}

void TLibraryDigest::Update(const void* data, std::size_t size)
{
    if (m->gcrypt) {
        gcry_md_write(m->gcrypt, data, size);
        return;
    }
    // CNG takes a ULONG count and a non-const pointer that it only reads.
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size > 0) {
        const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
        if (BCryptHashData(m->hash, bytes, piece, 0) < 0)
            throw std::runtime_error("the system refused a digest's data");
        bytes += piece;
        size -= piece;
    }
}

std::string TLibraryDigest::HexFinal()
{
    if (m->gcrypt) {
        const unsigned char* digest = gcry_md_read(m->gcrypt, m->algorithm);
        if (!digest)
            throw std::runtime_error("libgcrypt refused to end a digest");
        std::string hex = HexOf(digest, DigestSize(m_kind));
        m->start();
        return hex;
    }
    UCHAR digest[64];
    const auto size = static_cast<ULONG>(DigestSize(m_kind));
    if (BCryptFinishHash(m->hash, digest, size, 0) < 0)
        throw std::runtime_error("the system refused to end a digest");
    // A hash object ends with its message; a new one starts the next.
    m->start();
    return HexOf(digest, size);
}
