/*
 * Passes a file's bytes from one reading thread to several digest threads through a fixed set of
 * reused buffers. The reading thread repeats Room, fill, Publish, and calls End after the last
 * buffer; each digest thread takes buffers in order with Next and gives them back with Done. A
 * buffer is refilled only when its pending count is back to zero, so the slowest digest sets the
 * pace of the read. One lock guards the counters, and one condition variable wakes both sides.
 * Stop releases whoever waits, dropping buffers not yet taken.
 */
#include "ReadAhead.h"

#include <algorithm>
#include <utility>

TReadAhead::TReadAhead(std::size_t buffers, std::size_t bufferSize)
    : m_bufferSize(bufferSize), m_slots(buffers == 0 ? 1 : buffers)
{
    // Zeroed, so that every page is the process's from the start: the
    // memory a job takes is the same whatever the file's size.
    for (Slot& slot : m_slots)
        slot.bytes = std::make_unique<std::uint8_t[]>(m_bufferSize);
}

std::size_t TReadAhead::AddReader()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A reader starts at the next buffer to be published, so one that must see the whole file has
    // to be added before the first Publish.
    m_readers.push_back({m_published, false});
    ++m_active;
    return m_readers.size() - 1;
}

std::uint8_t* TReadAhead::Room()
{
    std::unique_lock<std::mutex> guard(m_lock);
    Slot& slot = slotOf(m_published);
    m_changed.wait(guard, [this, &slot] { return slot.pending == 0 || m_stopped; });
    if (m_stopped)
        return nullptr;
    // Filled outside the lock: no reader is given this slot until Publish raises m_published.
    return slot.bytes.get();
}

void TReadAhead::Publish(std::size_t size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopped)
        return;
    Slot& slot = slotOf(m_published);
    slot.size = size;
    // With no active reader this is 0, and the slot is free again at once.
    slot.pending = m_active;
    ++m_published;
    m_changed.notify_all();
}

void TReadAhead::End()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ended = true;
    m_changed.notify_all();
}

std::optional<std::span<const std::uint8_t>> TReadAhead::Next(std::size_t reader)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Looked up by number each time: another digest added meanwhile may have
    // moved the readers.
    m_changed.wait(guard, [this, reader] { return m_readers[reader].next < m_published || m_ended || m_stopped; });
    const Reader& me = m_readers[reader];
    // After End, buffers already published are still handed out; only a stop cuts them off.
    if (m_stopped || me.left || me.next >= m_published)
        return std::nullopt;
    const Slot& slot = slotOf(me.next);
    return std::span<const std::uint8_t>(slot.bytes.get(), slot.size);
}

void TReadAhead::Done(std::size_t reader)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Reader& me = m_readers[reader];
    if (me.left || me.next >= m_published)
        return;
    if (--slotOf(me.next).pending == 0)
        m_changed.notify_all();
    ++me.next;
}

void TReadAhead::Leave(std::size_t reader)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Reader& me = m_readers[reader];
    if (me.left)
        return;
    // What it was still to take is given back for it, so that the read never
    // waits for a digest that is gone.
    for (; me.next < m_published; ++me.next)
        --slotOf(me.next).pending;
    me.left = true;
    --m_active;
    m_changed.notify_all();
}

bool TReadAhead::TakeInPieces(std::size_t reader, std::size_t pieceSize,
                              const std::function<bool(std::span<const std::uint8_t>, std::uint64_t)>& piece)
{
    std::uint64_t end = 0;
    while (const auto bytes = Next(reader)) {
        for (std::size_t at = 0; at < bytes->size();) {
            // Pieces end at multiples of pieceSize in the stream, not in the buffer: with pieces
            // of 100 and buffers of 250, the sizes run 100, 100, 50, then 50, 100, 100.
            const std::size_t size =
                std::min<std::size_t>(bytes->size() - at, pieceSize - static_cast<std::size_t>(end % pieceSize));
            end += size;
            if (!piece(bytes->subspan(at, size), end)) {
                Stop();
                return false;
            }
            at += size;
        }
        // Only now, since the pieces point into the slot, which may be refilled once given back.
        Done(reader);
    }
    return !Stopped();
}

void TReadAhead::Stop()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopped = true;
    m_changed.notify_all();
}

bool TReadAhead::Stopped() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stopped;
}

TReadAheadThread::TReadAheadThread(std::function<void()> work) : TThread(THelper{}), m_work(std::move(work))
{
    Resume();
}

TReadAheadThread::~TReadAheadThread()
{
    // Work still waiting for a buffer would hold this up forever, so End or Stop must come first.
    WaitFor();
}

std::exception_ptr TReadAheadThread::Finish()
{
    WaitFor();
    return FatalException();
}

void TReadAheadThread::Execute()
{
    m_work();
}
