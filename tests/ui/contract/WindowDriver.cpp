// The driver's calls that every toolkit's driver shares.

#include "WindowDriver.h"

#include "Label.h"

#include <chrono>
#include <cstdlib>

namespace Driver {

Traits TraitsOf()
{
    return ToolkitTraits();
}

int PixelsNear(TControl* control, TColor colour, int tolerance)
{
    int count = 0;
    // Pixels the control leaves transparent are empty here and never count. The comparison is
    // strict: with a tolerance of 40, a red of 100 is matched by 61 to 139 but not by 140.
    for (const std::optional<TColor>& c : Grab(control).colours)
        count += c && std::abs(c->R - colour.R) < tolerance && std::abs(c->G - colour.G) < tolerance
                 && std::abs(c->B - colour.B) < tolerance;
    return count;
}

int CaptionWidth(TLabel* label)
{
    return TextWidth(label, label->Caption());
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Pump();
        if (condition())
            return true;
        // The clock is read only after the condition has failed, so even a time of 0 gives one
        // Pump and one test, and the last wait is still followed by a test.
        if (std::chrono::steady_clock::now() > end)
            return false;
        WaitForInput(5);
    }
}

}  // namespace Driver
