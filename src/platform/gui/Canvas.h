#pragma once
// What a control that paints itself draws with. The control keeps its state
// and decides where everything goes; the canvas of each platform only puts
// rectangles, lines, text and pictures on the native window, in the
// control's own coordinates and its font.

#include "Controls.h"

#include <memory>
#include <string>

enum class TTextLayout { tlTop, tlCenter, tlBottom };

// A push button's face: as it rests, under the mouse, or held down.
enum class TButtonState { bsUp, bsHot, bsDown };

// A picture of the program's resources, named by its path there, such as
// "open.svg". It is read once and drawn at whatever size is asked for.
class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Returns whether the resources hold such a picture; the picture is empty
    // when they do not.
    bool Load(const std::string& resource);
    bool Empty() const { return m_resource.empty(); }
    const std::string& Resource() const { return m_resource; }
    // The picture's own size, which gives its proportions; 0 by 0 while
    // empty.
    TSize Size() const { return m_size; }

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_resource;
    TSize m_size;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual void FillRect(const TRect& rect, TColor color) = 0;
    // A line one pixel wide, both ends drawn.
    virtual void Line(TPoint from, TPoint to, TColor color) = 0;
    // The light and the dark half of an etched edge over the background
    // the control stands on.
    virtual TColor EdgeLight() = 0;
    virtual TColor EdgeShadow() = 0;

    // Text in the control's font. A CR LF pair or a lone line feed breaks
    // the line; each line is placed by the alignment, the block of lines by
    // the layout.
    virtual TSize TextExtent(const std::string& text) = 0;
    virtual void TextRect(const TRect& rect, const std::string& text, TAlignment alignment, TTextLayout layout,
                          TColor color) = 0;

    // The picture stretched over the rectangle, sharp at the screen's scale.
    virtual void Draw(const TRect& rect, const TPicture& picture) = 0;

    // A button's face and edge over the rectangle, as the desktop draws its
    // own buttons in that state. A flat button rests with no face or edge:
    // the background shows.
    virtual void ButtonFace(const TRect& rect, TButtonState state, bool flat) = 0;
};
