/*
 * Passes each kind straight to libgcrypt, with no second source.
 */
#include "ReferenceDigest.h"

std::string ReferenceDigest(TDigestKind kind, const void* data, std::size_t size)
{
    return GcryptDigest(kind, data, size);
}
