/*
 * Maps a kind to libgcrypt's algorithm number and hashes the whole buffer in one call, after a
 * library set-up that runs once for the process. A kind without a number gives an empty string.
 */
#include "ReferenceDigest.h"

#include <gcrypt.h>

#include <mutex>
#include <stdexcept>

namespace {

int algorithmOf(TDigestKind kind)
{
    switch (kind) {
    case TDigestKind::dkMd5:
        break;  // the program's own; ReferenceMd5 is its reference
    case TDigestKind::dkSha1:
        return GCRY_MD_SHA1;
    case TDigestKind::dkSha224:
        return GCRY_MD_SHA224;
    case TDigestKind::dkSha256:
        return GCRY_MD_SHA256;
    case TDigestKind::dkSha384:
        return GCRY_MD_SHA384;
    case TDigestKind::dkSha512:
        return GCRY_MD_SHA512;
    case TDigestKind::dkSha3_256:
        return GCRY_MD_SHA3_256;
    case TDigestKind::dkSha3_512:
        return GCRY_MD_SHA3_512;
    case TDigestKind::dkBlake2b:
        return GCRY_MD_BLAKE2B_512;
    }
    return 0;
}

}  // namespace

std::string GcryptDigest(TDigestKind kind, const void* data, std::size_t size)
{
    static std::once_flag once;
    // The version check comes first because it also initializes the library. If it throws, the
    // flag stays unset and the next call tries again.
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            throw std::runtime_error("libgcrypt too old");
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
    const int algorithm = algorithmOf(kind);
    if (!algorithm)
        return {};
    // The longest digests mapped above have 512 bits: 512 / 8 = 64 bytes.
    unsigned char digest[64];
    gcry_md_hash_buffer(algorithm, digest, data, size);
    return HexOf(digest, DigestSize(kind));
}
