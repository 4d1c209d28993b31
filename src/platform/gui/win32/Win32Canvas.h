#pragma once
// The canvas over a device context with GDI, and the pictures behind
// TPicture.

#include "Canvas.h"
#include "WinApi.h"

#include <string>

struct TPicture::Impl {
    std::string resource;  // empty while the picture is
    // The icon at the side last drawn, made when first drawn at that side.
    HICON icon = nullptr;
    int side = 0;
    HICON at(int side);
    void clear();
};

class Win32Canvas final : public TCanvas {
public:
    // Draws into the device context in the font, which it selects until it
    // goes.
    Win32Canvas(HDC dc, HFONT font);
    ~Win32Canvas() override;
    Win32Canvas(const Win32Canvas&) = delete;
    Win32Canvas& operator=(const Win32Canvas&) = delete;

    void FillRect(const TRect& rect, TColor color) override;
    void Line(TPoint from, TPoint to, TColor color) override;
    TColor EdgeLight() override;
    TColor EdgeShadow() override;
    TSize TextExtent(const std::string& text) override;
    void TextRect(const TRect& rect, const std::string& text, TAlignment alignment, TTextLayout layout,
                  TColor color) override;
    void Draw(const TRect& rect, const TPicture& picture) override;
    void ButtonFace(const TRect& rect, TButtonState state, bool flat) override;

private:
    HDC m_dc;
    HGDIOBJ m_oldFont;
};
