#include "NullQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

std::mutex queueMutex;
std::condition_variable queued;
std::deque<std::function<void()>> tasks;  // guarded by queueMutex

}  // namespace

void NullQueue::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(queueMutex);
        tasks.push_back(std::move(task));
    }
    queued.notify_all();
}

int NullQueue::RunPending()
{
    std::size_t count = 0;
    {
        std::lock_guard lock(queueMutex);
        count = tasks.size();
    }
    int ran = 0;
    for (; count > 0; --count) {
        std::function<void()> task;
        {
            std::lock_guard lock(queueMutex);
            // A nested loop (a modal show that a task runs) may have run
            // some of the counted ones already.
            if (tasks.empty())
                break;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // Run without the lock: the task may post, and other threads too.
        task();
        ++ran;
    }
    return ran;
}

void NullQueue::WaitForTask(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(queueMutex);
    queued.wait_for(lock, timeout, [] { return !tasks.empty(); });
}
