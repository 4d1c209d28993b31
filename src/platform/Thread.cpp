#include "Thread.h"

#include "MainThread.h"
#include "NativeThread.h"

#include <deque>
#include <utility>

namespace {

// One request to run a method on the main thread; it lives on the stack of
// the thread that waits for it.
struct SyncRequest {
    std::uint64_t id = 0;
    const TThreadMethod* method = nullptr;
    bool done = false;
    std::exception_ptr error;
};

// Guards the request queue and every thread's finished flag, so that one
// condition variable can wake WaitFor for either.
std::mutex queueMutex;
std::condition_variable queueChanged;
std::deque<SyncRequest*> pendingRequests;
std::uint64_t lastRequestId = 0;

// Set by a thread's end request when the thread is to free itself; the serving
// code joins and deletes it once the worker has been let go. Main thread only.
TThread* threadToFree = nullptr;

bool isMainThread()
{
    return MainThread::IsCurrent();
}

// Runs one pending request: the one with the given id, or the oldest.
bool serveRequest(const std::uint64_t* onlyId)
{
    SyncRequest* request = nullptr;
    {
        std::lock_guard lock(queueMutex);
        for (auto it = pendingRequests.begin(); it != pendingRequests.end(); ++it) {
            if (!onlyId || (*it)->id == *onlyId) {
                request = *it;
                pendingRequests.erase(it);
                break;
            }
        }
    }
    if (!request)
        return false;

    try {
        (*request->method)();
    } catch (...) {
        request->error = std::current_exception();
    }
    TThread* toFree = std::exchange(threadToFree, nullptr);
    {
        std::lock_guard lock(queueMutex);
        request->done = true;  // the waiting thread may drop the request from here on
    }
    queueChanged.notify_all();

    if (toFree) {
        // The worker has nothing left to do but return.
        toFree->WaitFor();
        delete toFree;
    }
    return true;
}

}  // namespace

bool MainThread::ServeWakeUp(std::uint64_t requestId)
{
    // Each wake-up serves its own request, so a request is never run ahead of
    // what was posted before it.
    return serveRequest(&requestId);
}

TThread::~TThread()
{
    if (m_thread.joinable()) {
        Terminate();
        WaitFor();
    }
}

void TThread::Resume()
{
    if (m_started)
        return;
    m_thread = std::thread(&TThread::run, this);
    m_started = true;
}

void TThread::Terminate()
{
    m_terminated.store(true, std::memory_order_release);
}

int TThread::WaitFor()
{
    if (!m_thread.joinable())
        return 0;
    if (isMainThread()) {
        for (;;) {
            std::unique_lock lock(queueMutex);
            MainThread::Wait(lock, queueChanged, [this] { return m_finished || !pendingRequests.empty(); }, m_thread);
            if (pendingRequests.empty())
                break;
            lock.unlock();
            serveRequest(nullptr);
        }
    }
    m_thread.join();
    return 0;
}

TThreadPriority TThread::Priority() const
{
    std::lock_guard lock(m_priorityMutex);
    return m_priority;
}

void TThread::SetPriority(TThreadPriority priority)
{
    std::lock_guard lock(m_priorityMutex);
    m_priority = priority;
    applyPriority();
}

void TThread::applyPriority()
{
    if (m_tid != 0)
        NativeThread::ApplyPriority(m_tid, m_priority);
}

bool TThread::Finished() const
{
    std::lock_guard lock(queueMutex);
    return m_finished;
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard lock(queueMutex);
    return m_fatalException;
}

bool TThread::CheckSynchronize()
{
    return serveRequest(nullptr);
}

void TThread::Synchronize(const TThreadMethod& method)
{
    if (isMainThread()) {
        method();
        return;
    }
    SyncRequest request;
    request.method = &method;
    {
        std::lock_guard lock(queueMutex);
        request.id = ++lastRequestId;
        pendingRequests.push_back(&request);
        MainThread::PostWakeUp(request.id);
    }
    queueChanged.notify_all();
    {
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [&request] { return request.done; });
    }
    if (request.error)
        std::rethrow_exception(request.error);
}

void TThread::run()
{
    {
        std::lock_guard lock(m_priorityMutex);
        m_tid = NativeThread::CurrentId();
        applyPriority();
    }
    std::exception_ptr fatal;
    try {
        if (!Terminated())
            Execute();
    } catch (...) {
        fatal = std::current_exception();
    }
    {
        std::lock_guard lock(queueMutex);  // the end handler may look at it
        m_fatalException = fatal;
    }
    try {
        // Both settings are read here, on the main thread, at the moment the end
        // is served: a main thread that has cleared them is always obeyed.
        Synchronize([this] {
            struct FreeCheck {
                TThread* thread;
                ~FreeCheck()
                {
                    if (thread->FreeOnTerminate)
                        threadToFree = thread;
                }
            } freeCheck{this};
            if (OnTerminate)
                OnTerminate(this);
        });
    } catch (...) {
        fatal = std::current_exception();  // the end handler itself failed
    }
    {
        std::lock_guard lock(m_priorityMutex);
        m_tid = 0;
    }
    {
        std::lock_guard lock(queueMutex);
        if (!m_fatalException)
            m_fatalException = fatal;
        m_finished = true;
    }
    queueChanged.notify_all();
}
