// The main thread without a toolkit: the thread that ran the program's
// static initialisation, woken for Synchronize requests by a task on the
// null queue.

#include "MainThread.h"

#include "NullQueue.h"

namespace {

// Static initialisation runs on the thread that then runs main.
const std::thread::id mainThreadId = std::this_thread::get_id();

}  // namespace

bool MainThread::IsCurrent()
{
    return std::this_thread::get_id() == mainThreadId;
}

void MainThread::PostWakeUp(std::uint64_t requestId)
{
    // The queue's lock is taken inside the request queue's, never the other
    // way round: tasks run without the queue's lock held.
    NullQueue::Post([requestId] { MainThread::ServeWakeUp(requestId); });
}

void MainThread::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                      const std::function<bool()>& ready, std::thread&)
{
    changed.wait(lock, ready);
}
