// The speed and the time left, as the window says them while it hashes.

#include "ProgressText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct SpeedCase {
    const char* name;
    std::uint64_t done;
    std::uint64_t total;
    double seconds;
    const char* text;
};

class SpeedAndTime : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedAndTime, AreSaidInTheWindowsWords)
{
    const SpeedCase& c = GetParam();
    EXPECT_EQ(SpeedAndTimeLeft(c.done, c.total, c.seconds), c.text);
}

constexpr std::uint64_t MB = 1000000;

INSTANTIATE_TEST_SUITE_P(
    ProgressText, SpeedAndTime,
    ::testing::Values(
        SpeedCase{"Megabytes", 620 * MB, 620 * MB + 7440 * MB, 1.0, "620 МБ/с, осталось 12 с"},
        // The time left is rounded up: never "0 с" while bytes remain.
        SpeedCase{"LessThanASecondLeft", 500 * MB, 500 * MB + 1, 1.0, "500 МБ/с, осталось 1 с"},
        SpeedCase{"Kilobytes", 1500000, 1500000 + 3 * 1500000, 2.0, "750 КБ/с, осталось 6 с"},
        SpeedCase{"Bytes", 300, 300 + 30000, 1.0, "300 Б/с, осталось 1 мин 40 с"},
        SpeedCase{"WholeMinutes", 10 * MB, 10 * MB + 1200 * MB, 1.0, "10 МБ/с, осталось 2 мин"},
        SpeedCase{"Hours", MB, MB + 7500 * MB, 1.0, "1 МБ/с, осталось 2 ч 5 мин"},
        SpeedCase{"WholeHours", MB, MB + 3600 * MB, 1.0, "1 МБ/с, осталось 1 ч"},
        // A file that has grown past its size, or one of unknown size.
        SpeedCase{"NothingLeft", 620 * MB, 620 * MB, 1.0, "620 МБ/с"},
        SpeedCase{"SizeUnknown", 620 * MB, 0, 1.0, "620 МБ/с"},
        // Too early, or nothing read yet: nothing to say.
        SpeedCase{"TooEarly", 100 * MB, 1000 * MB, 0.2, ""},
        SpeedCase{"NothingRead", 0, 1000 * MB, 3.0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
