#pragma once
// The main thread's queue where there is no toolkit: what other threads (and
// the main thread itself) hand to the main thread, run there in the order it
// was queued. The application's loop, a modal show and the tests' pump serve
// it; nothing runs it behind their backs.

#include <chrono>
#include <functional>

namespace NullQueue {

// Queues the task for the main thread and returns at once; safe from any
// thread.
void Post(std::function<void()> task);

// Runs, on the main thread, the tasks queued before the call, in order, and
// returns how many ran. Tasks they queue wait for the next call, so that a
// task that queues itself again cannot keep the caller here for ever.
int RunPending();

// Returns once a task is queued (at once if one is) or the time is up; runs
// nothing.
void WaitForTask(std::chrono::milliseconds timeout);

}  // namespace NullQueue
