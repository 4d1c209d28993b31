#pragma once
// Colours as the windows name them: red, green and blue, 0 to 255 each.

#include <cstdint>

struct TColor {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    constexpr TColor() = default;
    constexpr TColor(int red, int green, int blue)
        : R(static_cast<std::uint8_t>(red)), G(static_cast<std::uint8_t>(green)), B(static_cast<std::uint8_t>(blue))
    {
    }
    friend constexpr bool operator==(TColor, TColor) = default;
};

inline constexpr TColor clNavy{0, 0, 128};
inline constexpr TColor clPurple{128, 0, 128};
inline constexpr TColor clBlue{0, 0, 255};
