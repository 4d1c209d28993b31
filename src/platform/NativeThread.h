#pragma once
// The operating system's side of a thread (inside the layer only): its id and
// its scheduling priority. linux/ and win32/ implement it.

#include "Thread.h"

namespace NativeThread {

// The calling thread's id, as ApplyPriority takes it; never 0.
int CurrentId();

// Gives the running thread with that id the priority. A priority the system
// refuses (raising it back may need privilege) leaves the thread as it was.
void ApplyPriority(int threadId, TThreadPriority priority);

}  // namespace NativeThread
