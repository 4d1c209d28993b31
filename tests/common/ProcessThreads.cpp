#include "ProcessThreads.h"

#include <chrono>
#include <thread>

int UnnamedThreadCountAwaiting(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = UnnamedThreadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = UnnamedThreadCount();
    }
    return count;
}
