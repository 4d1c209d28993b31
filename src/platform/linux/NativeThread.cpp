#include "NativeThread.h"

#include <sys/resource.h>
#include <unistd.h>

int NativeThread::CurrentId()
{
    return static_cast<int>(gettid());
}

void NativeThread::ApplyPriority(int threadId, TThreadPriority priority)
{
    // Linux gives each thread a nice value of its own. Raising it back to 0 may
    // be refused to an unprivileged process; the thread then simply stays lower.
    const int niceValue = priority == TThreadPriority::tpLower ? 1 : 0;
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), niceValue);
}
