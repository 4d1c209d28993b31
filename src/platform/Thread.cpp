#include "Thread.h"

#include "MainThread.h"
#include "NativeThread.h"
#include "ThreadInterrupt.h"
#include "ThreadStartRefusal.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>
#include <vector>

namespace {

// One request to run a method on the main thread; it lives on the stack of
// the thread that waits for it.
struct SyncRequest {
    std::uint64_t id = 0;
    const TThread* owner = nullptr;
    const TThreadMethod* method = nullptr;
    bool done = false;
    bool dropped = false;  // its thread was abandoned: the method never ran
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

// Threads let go of by Abandon, not yet joined; guarded by queueMutex.
std::vector<TThread*> abandonedThreads;

// The TThread whose Execute runs on this thread, if any.
thread_local TThread* currentThread = nullptr;

bool serveRequest(const std::uint64_t* onlyId);
void freeEndedAbandoned();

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

// Joins and deletes abandoned threads: from the main loop once each has
// ended, and at the exit of the process.
struct TThreadKeeper {
    static void freeEnded()
    {
        std::vector<TThread*> ended;
        {
            std::lock_guard lock(queueMutex);
            const auto keep = std::stable_partition(abandonedThreads.begin(), abandonedThreads.end(),
                                                    [](const TThread* t) { return !t->m_finished; });
            ended.assign(keep, abandonedThreads.end());
            abandonedThreads.erase(keep, abandonedThreads.end());
        }
        // Each has returned from its last step; the join only collects it.
        for (TThread* thread : ended) {
            thread->m_thread.join();
            delete thread;
        }
    }

    // At the exit of the process. Each abandoned thread was told to stop and
    // interrupted: one that is merely slow ends within a read. One that is
    // still blocked in the kernel after a moment is not waited for: the
    // process ends at once, without destroying the static objects such a
    // thread might still touch when its call returns, and without joining it.
    static void atExit(int status)
    {
        bool allEnded = false;
        {
            std::unique_lock lock(queueMutex);
            allEnded = queueChanged.wait_for(lock, std::chrono::milliseconds(200), [] {
                return std::all_of(abandonedThreads.begin(), abandonedThreads.end(),
                                   [](const TThread* t) { return t->m_finished; });
            });
        }
        if (!allEnded)
            EndProcessNow(status);
        freeEnded();
    }
};

namespace {
void freeEndedAbandoned()
{
    TThreadKeeper::freeEnded();
}
}  // namespace

bool MainThread::ServeWakeUp(std::uint64_t requestId)
{
    // Each wake-up serves its own request, so a request is never run ahead of
    // what was posted before it. An abandoned thread's end posts one with no
    // request (0), to be freed.
    const bool ran = serveRequest(&requestId);
    freeEndedAbandoned();
    return ran;
}

TThread::TThread(THelper) : m_helper(true), m_maker(currentThread)
{
    if (m_maker) {
        std::lock_guard lock(m_maker->m_priorityMutex);
        m_priority = m_maker->m_priority;
        m_maker->m_helpers.push_back(this);
    }
}

TThread::~TThread()
{
    if (m_maker) {
        std::lock_guard lock(m_maker->m_priorityMutex);
        std::erase(m_maker->m_helpers, this);
    }
    if (m_thread.joinable()) {
        Terminate();
        WaitFor();
    }
}

void TThread::Resume()
{
    if (m_started)
        return;
    // Where the system has no room for another thread, std::thread throws
    // std::system_error and nothing has started; a test's refusal fails the
    // same way.
    TThreadStartRefusal::CheckStart(typeid(*this));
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

void TThread::Abandon()
{
    OnTerminate = nullptr;
    FreeOnTerminate = false;
    Terminate();
    if (!m_thread.joinable()) {
        delete this;
        return;
    }
    {
        std::lock_guard lock(queueMutex);
        m_abandoned = true;
        // A request it is waiting on is let go unrun: the thread may be
        // handing over a result that whoever abandoned it no longer wants.
        for (auto it = pendingRequests.begin(); it != pendingRequests.end();) {
            if ((*it)->owner == this) {
                (*it)->dropped = true;
                (*it)->done = true;
                it = pendingRequests.erase(it);
            } else {
                ++it;
            }
        }
        abandonedThreads.push_back(this);
    }
    queueChanged.notify_all();
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { AtProcessExit(TThreadKeeper::atExit); });
    InterruptThreadCall(m_thread);
    TThreadKeeper::freeEnded();  // one that had already ended goes now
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
    for (TThread* helper : m_helpers)
        helper->SetPriority(priority);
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

bool TThread::CheckTerminated()
{
    return currentThread && currentThread->Terminated();
}

void TThread::Synchronize(const TThreadMethod& method)
{
    if (isMainThread()) {
        method();
        return;
    }
    SyncRequest request;
    request.owner = this;
    request.method = &method;
    {
        std::lock_guard lock(queueMutex);
        if (m_abandoned)
            return;
        request.id = ++lastRequestId;
        pendingRequests.push_back(&request);
        MainThread::PostWakeUp(request.id);
    }
    queueChanged.notify_all();
    {
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [&request] { return request.done; });
    }
    if (request.dropped)
        return;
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
    currentThread = this;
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
        // is served: a main thread that has cleared them is always obeyed. A
        // helper has neither.
        if (!m_helper) {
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
        }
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
        // Nobody waits for an abandoned thread: the main loop frees it.
        if (m_abandoned)
            MainThread::PostWakeUp(0);  // no request: only to free the thread
    }
    currentThread = nullptr;
    queueChanged.notify_all();
}
