/*
 * Hashes a whole buffer with the SHA function the kind selects and returns the digest through
 * HexOf, or an empty string for the MD5 kind.
 */
#include "ReferenceSha.h"

#include <openssl/sha.h>

std::string ReferenceSha(TDigestKind kind, const void* data, std::size_t size)
{
    // Room for the longest digest, 64 bytes; SHA-1 fills only the first 20.
    unsigned char digest[SHA512_DIGEST_LENGTH];
    const auto* bytes = static_cast<const unsigned char*>(data);
    switch (kind) {
    case TDigestKind::dkMd5:
        return {};  // not a SHA kind
    case TDigestKind::dkSha1:
        SHA1(bytes, size, digest);
        break;
    case TDigestKind::dkSha256:
        SHA256(bytes, size, digest);
        break;
    case TDigestKind::dkSha512:
        SHA512(bytes, size, digest);
        break;
    }
    return HexOf(digest, ShaDigestSize(kind));
}
