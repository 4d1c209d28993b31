/*
 * Builds a progress text from the bytes done, the total and the elapsed seconds: the average speed
 * over that time, then the time left if that speed holds.
 */
#include "ProgressText.h"

#include <cmath>

namespace {

std::string speedText(double bytesPerSecond)
{
    const auto whole = [](double value) { return std::to_string(static_cast<std::uint64_t>(std::llround(value))); };
    // The unit is chosen before rounding, so 999999 shows as 1000 КБ/с.
    if (bytesPerSecond >= 1e6)
        return whole(bytesPerSecond / 1e6) + " МБ/с";
    if (bytesPerSecond >= 1e3)
        return whole(bytesPerSecond / 1e3) + " КБ/с";
    return whole(bytesPerSecond) + " Б/с";
}

std::string durationText(std::uint64_t seconds)
{
    if (seconds < 60)
        return std::to_string(seconds) + " с";
    if (seconds < 3600) {
        const std::uint64_t rest = seconds % 60;
        return std::to_string(seconds / 60) + " мин" + (rest ? " " + std::to_string(rest) + " с" : "");
    }
    // Leftover seconds are dropped: 3725 gives 1 ч 2 мин.
    const std::uint64_t minutes = seconds % 3600 / 60;
    return std::to_string(seconds / 3600) + " ч" + (minutes ? " " + std::to_string(minutes) + " мин" : "");
}

}  // namespace

std::string SpeedAndTimeLeft(std::uint64_t done, std::uint64_t total, double seconds)
{
    // With nothing done the speed, a divisor below, would be zero; the negated test also turns
    // away NaN.
    if (done == 0 || !(seconds >= 0.25))
        return {};
    const double speed = static_cast<double>(done) / seconds;
    std::string text = speedText(speed);
    if (total > done) {
        // Rounded up: 3000000 of 10000000 bytes in 2 s leave 4.67 s, shown as 5 с.
        const double left = std::ceil(static_cast<double>(total - done) / speed);
        text += ", осталось " + durationText(static_cast<std::uint64_t>(left));
    }
    return text;
}
