// The SHA digests over CNG (bcrypt.dll). An algorithm's provider is opened
// once for the program; each digest has a hash object of its own, made
// reusable so that a finished message starts the next at once.

#include "ShaDigest.h"

#include "WinApi.h"

#include <bcrypt.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

const wchar_t* cngNameOf(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        break;
    case TDigestKind::dkSha1:
        return BCRYPT_SHA1_ALGORITHM;
    case TDigestKind::dkSha256:
        return BCRYPT_SHA256_ALGORITHM;
    case TDigestKind::dkSha512:
        return BCRYPT_SHA512_ALGORITHM;
    }
    return nullptr;
}

// The providers, opened at first use and kept: opening one costs more than
// hashing a small file. Safe to share between threads, as CNG documents.
BCRYPT_ALG_HANDLE providerOf(TDigestKind kind)
{
    static std::mutex lock;
    static BCRYPT_ALG_HANDLE providers[4] = {};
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

}  // namespace

struct TShaDigest::Impl {
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<UCHAR> object;
    BCRYPT_ALG_HANDLE provider = nullptr;

    void start()
    {
        if (hash)
            BCryptDestroyHash(hash);
        hash = nullptr;
        if (BCryptCreateHash(provider, &hash, object.data(), static_cast<ULONG>(object.size()), nullptr, 0, 0) < 0)
            throw std::runtime_error("the system refused to start a digest");
    }
};

TShaDigest::TShaDigest(TDigestKind kind) : m(std::make_unique<Impl>()), m_kind(kind)
{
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

TShaDigest::~TShaDigest()
{
    if (m->hash)
        BCryptDestroyHash(m->hash);
}

void TShaDigest::Update(const void* data, std::size_t size)
{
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

std::string TShaDigest::HexFinal()
{
    UCHAR digest[64];
    const auto size = static_cast<ULONG>(ShaDigestSize(m_kind));
    if (BCryptFinishHash(m->hash, digest, size, 0) < 0)
        throw std::runtime_error("the system refused to end a digest");
    // A hash object ends with its message; a new one starts the next.
    m->start();
    return HexOf(digest, size);
}
