/*
 * Gives the calling thread's system id and sets a thread's priority from such an id.
 */
#include "NativeThread.h"

#include "WinApi.h"

int NativeThread::CurrentId()
{
    return static_cast<int>(GetCurrentThreadId());
}

void NativeThread::ApplyPriority(int threadId, TThreadPriority priority)
{
    const HANDLE thread = OpenThread(THREAD_SET_INFORMATION, FALSE, static_cast<DWORD>(threadId));
    // An id that cannot be opened is passed over without an error.
    if (!thread)
        return;
    // Every priority but tpLower becomes normal.
    SetThreadPriority(thread, priority == TThreadPriority::tpLower ? THREAD_PRIORITY_BELOW_NORMAL
                                                                   : THREAD_PRIORITY_NORMAL);
    CloseHandle(thread);
}
