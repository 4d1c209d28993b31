#pragma once
// A SHA digest of the bytes the hashing worker reads, in the same read: a
// helper thread of the worker's takes each buffer of the read as the
// worker's MD5 does, at its own pace (see ReadAhead.h), so that MD5 never
// waits for SHA unless SHA falls the whole pool behind.

#include "DigestText.h"
#include "ReadAhead.h"
#include "LibraryDigest.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TSideDigest {
public:
    // Takes every buffer the source publishes from now on; stopAsked is
    // looked at after each piece of Step bytes, and gives the whole read up
    // when it says so.
    TSideDigest(TDigestKind kind, TReadAhead& source, std::function<bool()> stopAsked);
    // Waits for the thread: the source must have ended or been stopped.
    ~TSideDigest();
    TSideDigest(const TSideDigest&) = delete;
    TSideDigest& operator=(const TSideDigest&) = delete;

    TDigestKind Kind() const { return m_kind; }
    // Once the source has ended and every byte is hashed: the digest in
    // lowercase hex, or empty when the system's library failed (or the
    // read was given up).
    std::string Finish();

    // The piece hashed between two looks at the stop request: one of the
    // worker's read blocks, so that a stop takes effect within one block.
    static constexpr std::size_t Step = 31744;

private:
    void hash();

    const TDigestKind m_kind;
    TReadAhead& m_source;
    const std::size_t m_reader;
    const std::function<bool()> m_stopAsked;
    std::string m_digest;  // the thread's, read once it has ended
    std::unique_ptr<TReadAheadThread> m_thread;
};
