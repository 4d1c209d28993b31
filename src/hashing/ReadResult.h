#pragma once
// What one read of a file found, whatever the read was for: the job, the
// check of a digest kind the job did not compute, or two files compared.

#include "DigestKind.h"
#include "FileStream.h"
#include "SideComparison.h"

#include <optional>

struct TReadResult {
    // The digests of the kinds the read was asked for, lowercase: MD5 unless
    // it was left out, each SHA kind (empty where the system's library
    // failed). None of them once the read was stopped.
    TDigests Digests;
    // The file as the read opened it: a later read that must judge the same
    // bytes asks for this one.
    TFileIdentity Identity;
    // What the byte-for-byte comparison with a second file found; none when
    // no file was to be compared, or the read was stopped.
    std::optional<TComparison> Comparison;
};
