#include "SideDigest.h"

#include <span>
#include <utility>

TSideDigest::TSideDigest(TDigestKind kind, TReadAhead& source, std::function<bool()> stopAsked)
    : m_kind(kind), m_source(source), m_reader(source.AddReader()), m_stopAsked(std::move(stopAsked))
{
    m_thread = std::make_unique<TReadAheadThread>([this] { hash(); });
}

TSideDigest::~TSideDigest() = default;  // the thread's own end waits for it

std::string TSideDigest::Finish()
{
    m_thread->Finish();
    return m_digest;
}

// On the digest's thread until the source has ended, or the read is given up.
void TSideDigest::hash()
{
    try {
        TLibraryDigest sha(m_kind);
        const auto piece = [this, &sha](std::span<const std::uint8_t> bytes, std::uint64_t) {
            sha.Update(bytes.data(), bytes.size());
            return !(m_stopAsked && m_stopAsked());
        };
        if (m_source.TakeInPieces(m_reader, Step, piece))
            m_digest = sha.HexFinal();
    } catch (...) {
        // The system's library failed: no digest, and the read goes on
        // without this one.
        m_digest.clear();
        m_source.Leave(m_reader);
    }
}
