#include "ProcessThreads.h"

#include <chrono>
#include <thread>

int UnnamedThreadCountAwaiting(int expected)
{
    // Generous: the count is usually right at once, and a loaded machine may
    // take long to take a thread down.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int count = UnnamedThreadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = UnnamedThreadCount();
    }
    return count;
}

int UnnamedThreadCountAtRest()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    int count = UnnamedThreadCount();
    auto since = Clock::now();
    while (Clock::now() < deadline && Clock::now() - since < std::chrono::milliseconds(50)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int now = UnnamedThreadCount();
        if (now != count) {
            count = now;
            since = Clock::now();
        }
    }
    return count;
}
