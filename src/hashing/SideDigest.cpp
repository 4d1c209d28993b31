#include "SideDigest.h"

#include <algorithm>
#include <utility>

class TSideDigest::Hasher final : public TThread {
public:
    // A helper of the worker, which waits for it: its end needs nothing of
    // the main thread, which may be busy or gone.
    explicit Hasher(TSideDigest& owner) : TThread(THelper{}), m_owner(owner) {}

protected:
    void Execute() override
    {
        std::string digest;
        try {
            TShaDigest sha(m_owner.m_algorithm);
            if (m_owner.hashQueued(sha))
                digest = sha.HexFinal();
        } catch (...) {
            // The system's library failed: no digest, and the worker's MD5
            // goes on; bytes still fed are let go below.
            digest.clear();
        }
        std::lock_guard<std::mutex> guard(m_owner.m_lock);
        m_owner.m_digest = std::move(digest);
        m_owner.m_done = true;
        m_owner.m_queued.clear();
        m_owner.m_changed.notify_all();
    }

private:
    TSideDigest& m_owner;
};

TSideDigest::TSideDigest(TShaAlgorithm algorithm, TThreadPriority priority)
    : m_algorithm(algorithm), m_hasher(std::make_unique<Hasher>(*this))
{
    for (std::size_t i = 0; i < Buffers; ++i)
        m_free.push_back({std::make_unique<std::uint8_t[]>(BufferSize), 0});
    m_hasher->SetPriority(priority);
    m_hasher->Resume();
}

TSideDigest::~TSideDigest()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_changed.notify_all();
    }
    m_hasher->WaitFor();
}

void TSideDigest::Feed(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const std::size_t piece = std::min(size, BufferSize);
        std::uint8_t* room = Room(piece);
        if (!room)
            return;
        std::copy(data, data + piece, room);
        Commit(piece);
        data += piece;
        size -= piece;
    }
}

std::uint8_t* TSideDigest::Room(std::size_t size)
{
    if (m_filling && m_filling->size + size > BufferSize)
        queueFilling();
    if (!m_filling) {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return !m_free.empty() || m_done; });
        if (m_done)
            return nullptr;
        m_filling = std::move(m_free.back());
        m_free.pop_back();
        m_filling->size = 0;
    }
    return m_filling->bytes.get() + m_filling->size;
}

void TSideDigest::Commit(std::size_t size)
{
    m_filling->size += size;
    if (m_filling->size == BufferSize)
        queueFilling();
}

void TSideDigest::queueFilling()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_queued.push_back(std::move(*m_filling));
    m_filling.reset();
    m_changed.notify_all();
}

std::string TSideDigest::Finish()
{
    if (m_filling && m_filling->size > 0)
        queueFilling();
    std::unique_lock<std::mutex> guard(m_lock);
    m_finishing = true;
    m_changed.notify_all();
    m_changed.wait(guard, [this] { return m_done; });
    return m_digest;
}

// Runs on the hasher's thread until the bytes are all in and hashed (Finish:
// true) or the digest is given up (the destructor: false).
bool TSideDigest::hashQueued(TShaDigest& digest)
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return !m_queued.empty() || m_finishing || m_stopping; });
        if (m_stopping)
            return false;
        if (m_queued.empty())
            return true;  // finishing, and every byte is hashed
        Buffer buffer = std::move(m_queued.front());
        m_queued.pop_front();
        guard.unlock();
        digest.Update(buffer.bytes.get(), buffer.size);
        guard.lock();
        m_free.push_back(std::move(buffer));
        m_changed.notify_all();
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
