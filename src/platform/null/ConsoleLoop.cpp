#include "ConsoleLoop.h"

#include "NullQueue.h"

#include <chrono>

void ServeMainThreadUntil(const std::function<bool()>& done)
{
    while (!done()) {
        // Woken by the next task; the bound only lets done() be asked again
        // should it turn true by other means.
        NullQueue::WaitForTask(std::chrono::milliseconds(250));
        NullQueue::RunPending();
    }
}
