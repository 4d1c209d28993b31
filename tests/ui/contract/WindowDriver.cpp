// The driver's calls that every toolkit's driver shares.

#include "WindowDriver.h"

#include <chrono>

namespace Driver {

bool WaitUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Pump();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        WaitForInput(5);
    }
}

}  // namespace Driver
