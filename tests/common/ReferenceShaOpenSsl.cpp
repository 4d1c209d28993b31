#include "ReferenceSha.h"

#include <openssl/sha.h>

std::string ReferenceSha(TShaAlgorithm algorithm, const void* data, std::size_t size)
{
    unsigned char digest[SHA512_DIGEST_LENGTH];
    const auto* bytes = static_cast<const unsigned char*>(data);
    switch (algorithm) {
    case TShaAlgorithm::saSha1:
        SHA1(bytes, size, digest);
        break;
    case TShaAlgorithm::saSha256:
        SHA256(bytes, size, digest);
        break;
    case TShaAlgorithm::saSha512:
        SHA512(bytes, size, digest);
        break;
    }
    return HexOf(digest, ShaDigestSize(algorithm));
}
