#pragma once
// A worker thread in the manner the program's windows expect: created
// suspended and started by Resume (always suspended: a base class that started
// the thread in its constructor could run Execute before the derived object
// is complete), a stop flag the worker polls, methods run
// on the main thread while the worker waits (Synchronize), an end handler run
// on the main thread after Execute, and optional freeing of itself.
//
// The main thread serves Synchronize requests when it handles the wake-up
// event that each request posts behind what is already queued, so whatever a
// worker posted before a request is handled before the request runs.
//
// FreeOnTerminate and OnTerminate belong to the main thread: it sets them, and
// reads them when it serves the end of the thread, never earlier. Clearing both
// therefore guarantees that the thread neither runs its end handler nor frees
// itself, whatever point it has reached.
//
// A thread that may be blocked in the kernel for as long as a file system
// pleases is not waited for: Abandon tells it to stop, interrupts the call it
// is blocked in where the system allows, and leaves it to the layer, which
// joins and frees it from the main loop once it has ended. An abandoned
// thread runs nothing more on the main thread. A process that ends while an
// abandoned thread is still blocked does not wait for it either.

#include <condition_variable>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

enum class TThreadPriority {
    tpLower,   // one step below normal
    tpNormal,
};

class TThread;
using TThreadMethod = std::function<void()>;
using TNotifyEvent = std::function<void(TThread* sender)>;

class TThread {
public:
    TThread() = default;
    virtual ~TThread();

    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread created suspended; does nothing once started. Throws
    // std::system_error, with nothing started, when the system has no room
    // for another thread.
    void Resume();
    // Asks Execute to stop; Execute polls Terminated().
    void Terminate();
    // Waits until the thread has ended. On the main thread it keeps serving
    // Synchronize requests meanwhile, but runs no event loop: posted events
    // stay queued. Returns at once for a thread that was never started.
    int WaitFor();
    // Main thread only. Lets go of the thread without waiting for it: clears
    // OnTerminate and FreeOnTerminate, tells it to stop, interrupts a blocking
    // call it is in (see ThreadInterrupt.h), and hands the object to the layer,
    // which deletes it once the thread has ended, from the main loop (or at
    // once, for a thread that never started or has ended). From here on its
    // Synchronize requests are dropped without running, those already queued
    // included, and Synchronize returns to the thread at once. The caller
    // must not touch the object again.
    void Abandon();

    TThreadPriority Priority() const;
    void SetPriority(TThreadPriority priority);

    bool Terminated() const { return m_terminated.load(std::memory_order_acquire); }
    bool Finished() const;
    // What Execute threw, if anything; kept, never reported.
    std::exception_ptr FatalException() const;

    // Main thread only; read when the thread's end is served.
    bool FreeOnTerminate = false;
    TNotifyEvent OnTerminate;

    // Whether the calling thread is a TThread that was told to stop; false on
    // any other thread. Blocking calls that a signal interrupted look at it.
    static bool CheckTerminated();

protected:
    // A helper: a thread that another worker makes, runs and waits for as a
    // part of its own work. It has no end handler and never frees itself, so
    // its end is not served on the main thread: it ends, and WaitFor returns,
    // whether or not the main thread is free to serve anything. Made on a
    // TThread, it runs at that thread's priority, and follows it when it
    // changes: the work is one, however many threads do it.
    struct THelper {};
    explicit TThread(THelper);

    virtual void Execute() = 0;
    // Runs the method on the main thread and waits for it; an exception the
    // method throws is thrown again here. On the main thread it runs at once.
    // A thread that was abandoned drops the request and returns at once.
    void Synchronize(const TThreadMethod& method);

private:
    friend struct TThreadKeeper;  // the layer's keeping of abandoned threads
    void run();
    void applyPriority();

    std::thread m_thread;
    const bool m_helper = false;
    std::atomic<bool> m_terminated{false};
    bool m_started = false;              // main thread only
    bool m_finished = false;             // guarded by the request queue's mutex
    bool m_abandoned = false;            // guarded by the request queue's mutex
    std::exception_ptr m_fatalException; // written by the worker before it finishes

    mutable std::mutex m_priorityMutex;
    TThreadPriority m_priority = TThreadPriority::tpNormal;
    int m_tid = 0;                       // the running thread's id, 0 when not running
    TThread* const m_maker = nullptr;    // a helper's maker, if it has one
    std::vector<TThread*> m_helpers;     // guarded by m_priorityMutex
};
