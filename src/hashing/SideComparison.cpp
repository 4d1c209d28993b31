#include "SideComparison.h"

#include "FileStream.h"

#include <cstring>
#include <span>
#include <utility>
#include <vector>

TSideComparison::TSideComparison(std::string path, TReadAhead& source, std::function<bool()> stopAsked)
    : m_path(std::move(path)), m_source(source), m_reader(source.AddReader()), m_stopAsked(std::move(stopAsked))
{
    try {
        m_thread = std::make_unique<TReadAheadThread>([this] { compare(); });
    } catch (...) {
        // A reader that never takes would hold every buffer for ever.
        m_source.Leave(m_reader);
        throw;
    }
}

TSideComparison::~TSideComparison() = default;  // the thread's own end waits for it

TComparison TSideComparison::Finish()
{
    m_thread->Finish();
    return m_found;
}

// On the comparison's thread until the source has ended, a difference is
// found, or the read is given up.
void TSideComparison::compare()
{
    // Thrown out of a piece: the comparison has its answer, and takes no
    // more buffers, while the read goes on for the digests.
    struct Differs {};
    try {
        // Opened on this thread, which reads it: the system tells the thread
        // that opened a file when its lease breaks, and a stop interrupts the
        // read this thread is in.
        TFileStream second(m_path, fmOpenRead | fmShareDenyWrite);
        std::vector<std::uint8_t> theirs(Step);
        const auto piece = [&](std::span<const std::uint8_t> bytes, std::uint64_t) {
            std::size_t got = 0;
            while (got < bytes.size()) {
                const std::int32_t n = second.Read(theirs.data() + got, static_cast<std::int32_t>(bytes.size() - got));
                if (n == 0)
                    throw Differs{};  // the second file ends first
                got += static_cast<std::size_t>(n);
            }
            if (std::memcmp(theirs.data(), bytes.data(), bytes.size()) != 0)
                throw Differs{};
            return !(m_stopAsked && m_stopAsked());
        };
        if (!m_source.TakeInPieces(m_reader, Step, piece))
            return;  // given up: nothing found
        // The same up to the read's end: the second file must end there too,
        // and be as it was when it was opened.
        std::uint8_t more = 0;
        if (second.Read(&more, 1) != 0)
            return;
        second.CheckUnchanged();
        m_found.Same = true;
    } catch (const Differs&) {
        m_source.Leave(m_reader);
    } catch (...) {
        m_found.Failure = std::current_exception();
        m_source.Leave(m_reader);
    }
}
