#pragma once
// What the thread class needs of the backend's main thread (inside the layer
// only): knowing which thread it is, waking it for a Synchronize request, and
// waiting on it for a thread's end while serving requests. Each backend
// (qt/, win32/) implements the first three; Thread.cpp the last.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace MainThread {

// Whether the caller is the main thread, as recorded at start-up.
bool IsCurrent();

// Queues a wake-up for request requestId behind everything already posted to
// the main thread, so that the request is served after those messages. Called
// with the request queue's lock held; safe from any thread.
void PostWakeUp(std::uint64_t requestId);

// Blocks the main thread until ready() holds, re-checking it at least
// whenever a request is queued (PostWakeUp) and when the thread ends; changed
// is notified at both. Runs no event loop and dispatches no posted message.
// Called and returns with lock held; ready() is checked under it.
void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
          const std::function<bool()>& ready, std::thread& thread);

// Serves request requestId if it is still pending; the backend calls this on
// the main thread when the wake-up arrives. Returns whether it ran.
bool ServeWakeUp(std::uint64_t requestId);

}  // namespace MainThread
