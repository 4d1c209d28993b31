#pragma once
// The bytes of one read, shared by every digest computed from it. The thread
// that reads fills a few large buffers while the digests' threads take the
// buffers filled before, each at its own pace; a buffer is filled again once
// every digest is done with it. So the read waits only when the slowest
// digest is the whole pool behind, no byte is copied from one digest to
// another, and memory stays the pool's whatever the file's size.
//
// Large reads matter on their own: each read is a system call (under Wine a
// slow one), and a digest that waits for a read waits for all of it.

#include "Thread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class TReadAhead {
public:
    // About 1 MiB: a whole number of the worker's read blocks (33 of
    // 31,744 bytes), so that a block never spans two buffers.
    static constexpr std::size_t DefaultBufferSize = 33 * 31744;
    // One being read, one being hashed, one between the two for the digest
    // that is a little behind.
    static constexpr std::size_t DefaultBuffers = 3;

    explicit TReadAhead(std::size_t buffers = DefaultBuffers, std::size_t bufferSize = DefaultBufferSize);
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    std::size_t BufferSize() const { return m_bufferSize; }

    // A digest that takes every buffer in order, from the first: its number
    // for Next, Done and Leave. Every one is added before the first Publish.
    std::size_t AddReader();

    // The reading side. Room waits for a buffer that every digest is done
    // with and gives its BufferSize() bytes to fill; nullptr once stopped.
    // Publish hands it to the digests with the first size bytes filled; a
    // Room that is not published is given again by the next Room.
    std::uint8_t* Room();
    void Publish(std::size_t size);
    // Nothing more follows what was published.
    void End();

    // A digest's side. Next waits for the next buffer it has not taken;
    // none once every buffer published is taken and the read has ended, or
    // once the read is stopped. Done gives back the buffer Next gave.
    std::optional<std::span<const std::uint8_t>> Next(std::size_t reader);
    void Done(std::size_t reader);
    // The digest takes nothing more (it failed): the read goes on without
    // waiting for it.
    void Leave(std::size_t reader);
    // A digest's whole side: takes every buffer in turn and hands it to
    // piece in pieces that end at every multiple of pieceSize bytes of the
    // read and at every buffer's end, with the read's length up to the
    // piece's end. A piece that answers false gives the read up. True once
    // the read has ended and every piece was handed on; false when it was
    // given up, here or elsewhere. What piece throws goes to the caller,
    // with the buffer in hand not given back.
    bool TakeInPieces(std::size_t reader, std::size_t pieceSize,
                      const std::function<bool(std::span<const std::uint8_t> bytes, std::uint64_t end)>& piece);

    // Gives the read up, from any side: Room and Next return at once.
    void Stop();
    bool Stopped() const;

private:
    struct Slot {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        std::size_t pending = 0;  // digests that have still to give it back
    };
    struct Reader {
        std::uint64_t next = 0;  // the number of the next buffer it takes
        bool left = false;
    };
    Slot& slotOf(std::uint64_t number) { return m_slots[number % m_slots.size()]; }

    const std::size_t m_bufferSize;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::vector<Reader> m_readers;
    std::size_t m_active = 0;     // readers that have not left
    std::uint64_t m_published = 0;
    bool m_ended = false;
    bool m_stopped = false;
};

// A digest's thread: runs its work as a helper of the worker that makes it,
// at the worker's priority (raised with it when the worker is stopped), and
// is waited for when it goes. What the work throws is kept for the worker.
class TReadAheadThread final : public TThread {
public:
    explicit TReadAheadThread(std::function<void()> work);
    ~TReadAheadThread() override;

    // Waits until the work is done; what it threw, if anything.
    std::exception_ptr Finish();

protected:
    void Execute() override;

private:
    std::function<void()> m_work;
};
