/*
 * Keeps a registry of live holds and makes a reading thread wait while one of them matches its
 * file name and position. A hold enters the registry when constructed and leaves it when
 * destroyed; one mutex guards the registry and each hold's released flag and wait count. The
 * atomic counter follows the registry's size, so WaitAt can return without the mutex when there
 * are no holds.
 */
#include "ReadHold.h"

#include "FileStream.h"
#include "Thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::atomic<int> holdCount{0};
std::mutex holdsMutex;
std::condition_variable holdsChanged;
std::vector<TReadHold*> holds;  // guarded by holdsMutex

std::string lastPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TReadHold::TReadHold(std::string fileName, std::int64_t from) : m_fileName(std::move(fileName)), m_from(from)
{
    std::lock_guard lock(holdsMutex);
    holds.push_back(this);
    holdCount.fetch_add(1, std::memory_order_release);
}

TReadHold::~TReadHold()
{
    {
        std::lock_guard lock(holdsMutex);
        holds.erase(std::find(holds.begin(), holds.end(), this));
        holdCount.fetch_sub(1, std::memory_order_release);
    }
    holdsChanged.notify_all();
}

void TReadHold::Release()
{
    {
        std::lock_guard lock(holdsMutex);
        m_released = true;
    }
    holdsChanged.notify_all();
}

int TReadHold::Waited() const
{
    std::lock_guard lock(holdsMutex);
    return m_waited;
}

void TReadHold::WaitAt(const std::string& path, std::int64_t position)
{
    // A read that passes this look before a hold is counted is not held, so the hold must exist
    // before the read begins.
    if (holdCount.load(std::memory_order_acquire) == 0)
        return;
    const std::string name = lastPart(path);
    std::unique_lock lock(holdsMutex);
    const auto keeps = [&](const TReadHold* hold) {
        return !hold->m_released && position >= hold->m_from && hold->m_fileName == name;
    };
    const auto holding = [&] { return std::any_of(holds.begin(), holds.end(), keeps); };
    if (!holding())
        return;
    // Counted once per read, before the loop, however often the loop wakes.
    for (TReadHold* hold : holds)
        if (keeps(hold))
            ++hold->m_waited;
    // A stop sets the thread's flag without telling this wait: it looks at
    // the flag every few milliseconds.
    while (holding()) {
        if (TThread::CheckTerminated())
            throw EReadError(TStreamFailure::sfReadError,
                             "Reading file \"" + path + "\" was interrupted: the thread was told to stop");
        // The wait gives up the mutex, so holds may come or be destroyed meanwhile; holding()
        // walks the list afresh each time.
        holdsChanged.wait_for(lock, std::chrono::milliseconds(5));
    }
}
