#include "SideDigest.h"

#include <algorithm>
#include <utility>

TSideDigest::TSideDigest(TShaAlgorithm algorithm, TReadAhead& source, std::function<bool()> stopAsked)
    : m_algorithm(algorithm), m_source(source), m_reader(source.AddReader()), m_stopAsked(std::move(stopAsked))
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
        TShaDigest sha(m_algorithm);
        while (const auto bytes = m_source.Next(m_reader)) {
            for (std::size_t at = 0; at < bytes->size();) {
                const std::size_t piece = std::min(Step, bytes->size() - at);
                sha.Update(bytes->data() + at, piece);
                at += piece;
                if (m_stopAsked && m_stopAsked()) {
                    m_source.Stop();
                    return;
                }
            }
            m_source.Done(m_reader);
        }
        if (!m_source.Stopped())
            m_digest = sha.HexFinal();
    } catch (...) {
        // The system's library failed: no digest, and the read goes on
        // without this one.
        m_digest.clear();
        m_source.Leave(m_reader);
    }
}

namespace {

// The system's algorithms and the kinds of digest they give.
constexpr std::pair<TShaAlgorithm, TDigestKind> ShaKinds[] = {
    {TShaAlgorithm::saSha1, TDigestKind::dkSha1},
    {TShaAlgorithm::saSha256, TDigestKind::dkSha256},
    {TShaAlgorithm::saSha512, TDigestKind::dkSha512},
};

}  // namespace

TDigestKind DigestKindOf(TShaAlgorithm algorithm)
{
    for (const auto& [sha, kind] : ShaKinds)
        if (sha == algorithm)
            return kind;
    return TDigestKind::dkSha512;
}

std::optional<TShaAlgorithm> ShaAlgorithmOf(TDigestKind kind)
{
    for (const auto& [sha, shaKind] : ShaKinds)
        if (shaKind == kind)
            return sha;
    return std::nullopt;
}
