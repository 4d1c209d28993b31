// Letting go of a thread blocked in a system call, and the process's end,
// under Windows.

#include "ThreadInterrupt.h"

#include "WinApi.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>

void InterruptThreadCall(std::thread& thread)
{
    // A synchronous read or open that the thread is in returns with
    // ERROR_OPERATION_ABORTED; with none under way this does nothing.
    CancelSynchronousIo(static_cast<HANDLE>(pthread_gethandle(thread.native_handle())));
}

void AtProcessExit(void (*hook)(int status))
{
    // The C runtime hands no exit status to its exit functions. The hook uses
    // the status only to cut the process short when a thread is still blocked
    // in the system at the end, and such an end is not a clean one: it is
    // reported as a failure.
    static void (*hooks[4])(int) = {};
    static int count = 0;
    if (count == 4)
        std::abort();
    hooks[count++] = hook;
    std::atexit([] {
        // atexit functions run in reverse order; each runs the latest hook
        // not yet run.
        static int next = count;
        if (next > 0)
            hooks[--next](EXIT_FAILURE);
    });
}

void EndProcessNow(int status)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    std::_Exit(status);
}
