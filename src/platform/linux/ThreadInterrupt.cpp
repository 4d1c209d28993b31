#include "ThreadInterrupt.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

int interruptSignal()
{
    return SIGRTMIN + 7;
}

// The signal's only work is its arrival: without SA_RESTART, the blocking call
// the thread is in fails with EINTR, and the thread looks at its stop flag.
void onInterrupt(int) {}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        action.sa_flags = 0;
        sigemptyset(&action.sa_mask);
        ::sigaction(interruptSignal(), &action, nullptr);
    });
}

}  // namespace

void InterruptThreadCall(std::thread& thread)
{
    installHandler();
    ::pthread_kill(thread.native_handle(), interruptSignal());
}

void AtProcessExit(void (*hook)(int status))
{
    // on_exit, unlike atexit, hands the status over; handlers run in the
    // reverse order of registration, so before the destructors of the static
    // objects constructed earlier.
    static void (*hooks[4])(int) = {};
    static int indices[4] = {0, 1, 2, 3};
    static int count = 0;
    if (count == 4)
        std::abort();
    const int index = count++;
    hooks[index] = hook;
    ::on_exit([](int status, void* which) { hooks[*static_cast<int*>(which)](status); },
              &indices[index]);
}

void EndProcessNow(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}
