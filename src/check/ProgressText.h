#pragma once
// How fast a read goes and how long it has left, in the window's words.

#include <cstdint>
#include <string>

// "620 МБ/с, осталось 12 с" for done of total bytes read in the seconds so
// far: the speed in Б/с, КБ/с or МБ/с (powers of ten, whole numbers), the
// time left rounded up, in "с", "мин" and "ч". The speed alone once nothing
// is left or the size is not known (0); empty while too little is known to
// say: nothing read, or less than a quarter of a second.
std::string SpeedAndTimeLeft(std::uint64_t done, std::uint64_t total, double seconds);
