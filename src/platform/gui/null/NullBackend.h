#pragma once
// Inside the null implementation of the widget layer: the state behind
// TControl and TPicture, the canvas over a pixel buffer, and the reach from
// one class's implementation into another's state.

#include "Canvas.h"
#include "Controls.h"
#include "hooks/Construction.h"
#include "NullNative.h"

#include <memory>
#include <optional>
#include <string>

struct TControl::Impl {
    std::unique_ptr<NullWindow> window;
};

struct TPicture::Impl {
    std::string name;  // empty: no picture
    TSize size;
};

struct TNative {
    template <class T>
    static typename T::Impl& impl(const T* object)
    {
        return *object->m_impl;
    }
    static TControl::Impl& control(const TControl* control) { return *control->m_impl; }
    static NullWindow* window(const TControl* control)
    {
        return control ? control->m_impl->window.get() : nullptr;
    }
};

// Paints into a buffer of the window's size, in its font; pixels left
// unpainted stay empty.
class NullCanvas final : public TCanvas {
public:
    NullCanvas(const NullWindow& window, NullPixels& pixels) : m_window(window), m_pixels(pixels) {}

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
    void put(int x, int y, TColor color);

    const NullWindow& m_window;
    NullPixels& m_pixels;
};

// The header pins (HeaderPin.cpp): a window that goes leaves them.
void NullUnpin(NullWindow* window);
