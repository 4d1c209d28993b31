#pragma once
// What the thread class needs of the system to let go of a thread that may be
// blocked in the kernel, and to end the process while such a thread runs.
// One implementation per system.

#include <thread>

// Makes a call that blocks the thread return early where the system allows it
// (on Linux: a signal to the thread, so that an interruptible wait fails with
// EINTR). The thread must not have been joined. A call the thread enters just
// after this one is not interrupted; the caller has set the thread's stop flag
// before, which the thread looks at before each blocking step.
void InterruptThreadCall(std::thread& thread);

// Registers a function that runs when the process exits normally, with the
// exit status, before the program's static objects that exist now are
// destroyed.
void AtProcessExit(void (*hook)(int status));

// Ends the process at once with the status: output written through the C
// library is flushed, no further exit work runs and no thread is waited for.
[[noreturn]] void EndProcessNow(int status);
