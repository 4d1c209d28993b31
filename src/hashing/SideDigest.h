#pragma once
// A SHA digest of the bytes the hashing worker reads, in the same read: the
// worker hands each block over and goes on with MD5 while a thread of the
// worker's priority hashes it, so that MD5 never waits for SHA unless SHA
// falls a few blocks behind. A few blocks wait at most, in buffers made
// once, so memory stays flat whatever the file's size.

#include "DigestText.h"
#include "ShaDigest.h"
#include "Thread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TSideDigest {
public:
    TSideDigest(TShaAlgorithm algorithm, TThreadPriority priority);
    // Stops the thread, whatever it has left, and waits for it.
    ~TSideDigest();
    TSideDigest(const TSideDigest&) = delete;
    TSideDigest& operator=(const TSideDigest&) = delete;

    TShaAlgorithm Algorithm() const { return m_algorithm; }
    // Hands a copy of the bytes over; waits while every buffer is taken. The
    // bytes go over a full buffer at a time, since each hand-over wakes the
    // thread: one per read block would cost more than the copy.
    void Feed(const std::uint8_t* data, std::size_t size);
    // The copy can be saved: Room gives space for size bytes (at most
    // BufferSize) at the end of the bytes not yet handed over, for the
    // caller to write there and hand over with Commit. Nullptr once the
    // digest is given up. Room waits, as Feed does, while every buffer is
    // taken.
    std::uint8_t* Room(std::size_t size);
    void Commit(std::size_t size);
    // Once every byte fed is hashed: the digest in lowercase hex, or empty
    // when the system's library failed.
    std::string Finish();

    // How many buffers may wait, and how much one holds.
    static constexpr std::size_t Buffers = 4;
    static constexpr std::size_t BufferSize = 512 * 1024;

private:
    class Hasher;
    struct Buffer {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };
    bool hashQueued(TShaDigest& digest);
    // The buffer being filled goes to the hasher.
    void queueFilling();

    const TShaAlgorithm m_algorithm;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Buffer> m_queued;  // waiting to be hashed
    std::vector<Buffer> m_free;   // hashed, ready for reuse
    // Taken from m_free and being filled; the feeder's alone.
    std::optional<Buffer> m_filling;
    bool m_finishing = false;
    bool m_stopping = false;
    bool m_done = false;
    std::string m_digest;
    std::unique_ptr<Hasher> m_hasher;
};

// The kind of digest the system's algorithm gives, and back: none for MD5,
// which is the program's own.
TDigestKind DigestKindOf(TShaAlgorithm algorithm);
std::optional<TShaAlgorithm> ShaAlgorithmOf(TDigestKind kind);
