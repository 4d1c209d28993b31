/*
 * Hashes four SHA kinds through CryptoAPI and hands the others to GcryptDigest. A failed CryptoAPI
 * call leaves the result empty.
 */
#include "ReferenceDigest.h"
#include "TestWin32.h"

#include <wincrypt.h>

#include <algorithm>

std::string ReferenceDigest(TDigestKind kind, const void* data, std::size_t size)
{
    ALG_ID id = 0;
    switch (kind) {
    case TDigestKind::dkSha1:
        id = CALG_SHA1;
        break;
    case TDigestKind::dkSha256:
        id = CALG_SHA_256;
        break;
    case TDigestKind::dkSha384:
        id = CALG_SHA_384;
        break;
    case TDigestKind::dkSha512:
        id = CALG_SHA_512;
        break;
    // SHA-224 lands here too, as CryptoAPI has no identifier for it.
    default:
        return GcryptDigest(kind, data, size);
    }
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string result;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)
        && CryptCreateHash(provider, id, 0, 0, &hash)) {
        const auto* bytes = static_cast<const BYTE*>(data);
        bool fed = true;
        while (fed && size > 0) {
            // CryptHashData takes a DWORD length, so a larger buffer goes in by pieces of at most
            // 1 GiB: 2.5 GiB is fed as 1, 1 and 0.5.
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
            fed = CryptHashData(hash, bytes, piece, 0);
            bytes += piece;
            size -= piece;
        }
        BYTE digest[64];
        DWORD length = sizeof digest;
        if (fed && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0))
            result = HexOf(digest, length);
    }
    // The hash belongs to the provider, so it is destroyed first.
    if (hash)
        CryptDestroyHash(hash);
    if (provider)
        CryptReleaseContext(provider, 0);
    return result;
}
