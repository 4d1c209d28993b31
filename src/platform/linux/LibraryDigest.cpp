// The library's digests over OpenSSL's libcrypto (EVP).

#include "LibraryDigest.h"

#include <openssl/evp.h>

#include <stdexcept>

struct TLibraryDigest::Impl {
    EVP_MD_CTX* context = nullptr;
    const EVP_MD* type = nullptr;

    // Needs type set first; on a finished context it begins a new, empty digest.
    void start()
    {
        if (EVP_DigestInit_ex(context, type, nullptr) != 1)
            throw std::runtime_error("libcrypto refused to start a digest");
    }
};

namespace {

const EVP_MD* typeOf(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        // MD5 gets no EVP type here: it falls out to the nullptr below, and the constructor
        // throws.
        break;
    case TDigestKind::dkSha1:
        return EVP_sha1();
    case TDigestKind::dkSha224:
        return EVP_sha224();
    case TDigestKind::dkSha256:
        return EVP_sha256();
    case TDigestKind::dkSha384:
        return EVP_sha384();
    case TDigestKind::dkSha512:
        return EVP_sha512();
    case TDigestKind::dkSha3_256:
        return EVP_sha3_256();
    case TDigestKind::dkSha3_512:
        return EVP_sha3_512();
    case TDigestKind::dkBlake2b:
        return EVP_blake2b512();
    }
    return nullptr;
}

}  // namespace

TLibraryDigest::TLibraryDigest(TDigestKind kind) : m(std::make_unique<Impl>()), m_kind(kind)
{
    m->type = typeOf(kind);
    m->context = EVP_MD_CTX_new();
    if (!m->type || !m->context) {
        // The destructor does not run when the constructor throws, so the context is freed here
        // and in the catch; freeing null does nothing.
        EVP_MD_CTX_free(m->context);
        throw std::runtime_error("libcrypto has no such digest");
    }
    try {
        m->start();
    } catch (...) {
        EVP_MD_CTX_free(m->context);
        throw;
    }
}

TLibraryDigest::~TLibraryDigest()
{
    EVP_MD_CTX_free(m->context);
}

void TLibraryDigest::Update(const void* data, std::size_t size)
{
    // Empty input never reaches libcrypto, so data may be null when size is 0.
    if (size > 0 && EVP_DigestUpdate(m->context, data, size) != 1)
        throw std::runtime_error("libcrypto refused a digest's data");
}

std::string TLibraryDigest::HexFinal()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    // Set to the real length: 20 for SHA-1, 64 for SHA-512.
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m->context, digest, &size) != 1)
        throw std::runtime_error("libcrypto refused to end a digest");
    // A finalised context takes no more data; restarting it lets the next Update begin a fresh
    // message.
    m->start();
    return HexOf(digest, size);
}
