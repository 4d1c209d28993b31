/*
 * Alternates between serving the main thread's messages and testing the condition, so even a zero
 * timeout gets one full round.
 */
#include "MessagePump.h"

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ProcessPostedMessages();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        WaitForPostedMessage(std::chrono::milliseconds(1));
    }
}
