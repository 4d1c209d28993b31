#pragma once
// Colours as the windows name them: red, green and blue, 0 to 255 each;
// points, sizes and rectangles in pixels; fonts.

#include <cmath>
#include <cstdint>
#include <string>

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

// Layout lengths are given for a 96-DPI screen; this is the length on a
// screen of pixelsPerInch, rounded to the nearest pixel.
inline int ScaleByDensity(int pixels, int pixelsPerInch)
{
    return static_cast<int>(std::lround(pixels * (pixelsPerInch / 96.0)));
}

struct TPoint {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(TPoint, TPoint) = default;
};

struct TSize {
    int Width = 0;
    int Height = 0;
    friend constexpr bool operator==(TSize, TSize) = default;
};

// Right and Bottom lie just outside the rectangle.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// A font by family, character height in pixels and weight. An unknown family
// is replaced by the desktop's closest match.
struct TFont {
    std::string Name;
    int Height = 0;
    bool Bold = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};
