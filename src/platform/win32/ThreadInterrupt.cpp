#include "ThreadInterrupt.h"

#include "WinApi.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>

void InterruptThreadCall(std::thread& thread)
{
    // A synchronous read or open that the thread is waiting in fails with
    // ERROR_OPERATION_ABORTED; the thread then looks at its stop flag.
    const HANDLE handle = reinterpret_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    if (handle)
        CancelSynchronousIo(handle);
}

namespace {

void (*exitHook)(int) = nullptr;

}  // namespace

void AtProcessExit(void (*hook)(int status))
{
    // The C runtime's exit handlers are not told the exit status. The hook
    // ends the process early only while an abandoned thread is still blocked,
    // and the program's own status is 0 whenever its window closes normally.
    if (exitHook)
        std::abort();  // one hook is all the thread class registers
    exitHook = hook;
    std::atexit([] { exitHook(0); });
}

void EndProcessNow(int status)
{
    std::fflush(nullptr);
    // Ends every other thread without running the exit handlers or the
    // destructors of static objects that a blocked thread might still touch.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    std::_Exit(status);
}
