#include "ProgressText.h"

#include <cmath>

namespace {

std::string speedText(double bytesPerSecond)
{
    const auto whole = [](double value) { return std::to_string(static_cast<std::uint64_t>(std::llround(value))); };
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
    // Minutes and seconds, or hours and minutes; the smaller unit only when
    // it is not zero. Appended piece by piece: GCC 12 takes " " + a
    // temporary string for an overlapping copy and warns.
    const bool hours = seconds >= 3600;
    const std::uint64_t larger = hours ? seconds / 3600 : seconds / 60;
    const std::uint64_t smaller = hours ? seconds % 3600 / 60 : seconds % 60;
    std::string text = std::to_string(larger);
    text += hours ? " ч" : " мин";
    if (smaller != 0) {
        text += ' ';
        text += std::to_string(smaller);
        text += hours ? " мин" : " с";
    }
    return text;
}

}  // namespace

std::string SpeedAndTimeLeft(std::uint64_t done, std::uint64_t total, double seconds)
{
    if (done == 0 || !(seconds >= 0.25))
        return {};
    const double speed = static_cast<double>(done) / seconds;
    std::string text = speedText(speed);
    if (total > done) {
        const double left = std::ceil(static_cast<double>(total - done) / speed);
        text += ", осталось " + durationText(static_cast<std::uint64_t>(left));
    }
    return text;
}
