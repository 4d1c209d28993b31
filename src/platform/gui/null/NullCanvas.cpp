// TCanvas over a pixel buffer, with the null toolkit's fixed text metrics;
// TPicture over the recorded list of the program's pictures; and the grab
// of what a control paints.

#include "NullBackend.h"
#include "hooks/PictureHooks.h"

#include "ExtCtrls.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

std::map<std::string, TSize>& pictures()
{
    static std::map<std::string, TSize> recorded;
    return recorded;
}

// The lines of a text: a CR LF pair or a lone line feed ends one; each
// line's length in characters (UTF-8 code points).
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}

int characters(const std::string& line)
{
    return static_cast<int>(std::count_if(line.begin(), line.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TColor mix(TColor c, int toward, int percent)
{
    const auto one = [&](int v) { return v + (toward - v) * percent / 100; };
    return TColor(one(c.R), one(c.G), one(c.B));
}

}  // namespace

int NullCharWidth(const NullFont& font)
{
    return (font.height + 1) / 2 + (font.bold ? 1 : 0);
}

int NullLineHeight(const NullFont& font)
{
    return font.height;
}

TSize NullTextExtent(const NullFont& font, const std::string& text)
{
    const std::vector<std::string> lines = linesOf(text);
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, characters(line));
    return {widest * NullCharWidth(font), static_cast<int>(lines.size()) * NullLineHeight(font)};
}

void NullRecordPicture(const char* name, int width, int height)
{
    pictures()[name] = TSize{width, height};
}

TPicture::TPicture() : m_impl(std::make_unique<Impl>()) {}

TPicture::~TPicture() = default;

std::optional<TSize> PictureHooks::Load(TPicture& picture, const std::string& resource)
{
    auto& d = TNative::impl(&picture);
    const auto it = pictures().find(resource);
    d.name = it != pictures().end() ? resource : std::string();
    d.size = it != pictures().end() ? it->second : TSize{};
    if (d.name.empty())
        return std::nullopt;
    return d.size;
}

void NullCanvas::put(int x, int y, TColor color)
{
    if (x >= 0 && y >= 0 && x < m_pixels.width && y < m_pixels.height)
        m_pixels.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pixels.width)
                        + static_cast<std::size_t>(x)] = color;
}

void NullCanvas::FillRect(const TRect& rect, TColor color)
{
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            put(x, y, color);
}

// Lines of the layer are level or upright; a slanted one is stepped along
// its longer axis.
void NullCanvas::Line(TPoint from, TPoint to, TColor color)
{
    const int steps = std::max(std::abs(to.X - from.X), std::abs(to.Y - from.Y));
    for (int k = 0; k <= steps; ++k) {
        const int x = steps ? from.X + (to.X - from.X) * k / steps : from.X;
        const int y = steps ? from.Y + (to.Y - from.Y) * k / steps : from.Y;
        put(x, y, color);
    }
}

// Halfway to white, and three eighths of the way to black.
TColor NullCanvas::EdgeLight()
{
    return mix(m_window.background(), 255, 50);
}

TColor NullCanvas::EdgeShadow()
{
    return mix(m_window.background(), 0, 37);
}

TSize NullCanvas::TextExtent(const std::string& text)
{
    return NullTextExtent(m_window.effectiveFont(), text);
}

// Each character a solid box of its cell, short of the cell's last column
// and of the line's top quarter, so that the characters stay apart.
void NullCanvas::TextRect(const TRect& rect, const std::string& text, TAlignment alignment, TTextLayout layout,
                          TColor color)
{
    const NullFont font = m_window.effectiveFont();
    const int advance = NullCharWidth(font);
    const int lineHeight = NullLineHeight(font);
    const std::vector<std::string> lines = linesOf(text);
    const int block = static_cast<int>(lines.size()) * lineHeight;
    int top = rect.Top;
    if (layout == TTextLayout::tlCenter)
        top += (rect.Height() - block) / 2;
    else if (layout == TTextLayout::tlBottom)
        top += rect.Height() - block;
    for (const std::string& line : lines) {
        const int width = characters(line) * advance;
        int x = rect.Left;
        if (alignment == TAlignment::taCenter)
            x += (rect.Width() - width) / 2;
        else if (alignment == TAlignment::taRightJustify)
            x += rect.Width() - width;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if ((c & 0xC0) == 0x80)
                continue;
            if (c != ' ' && c != '\t') {
                const TRect box{std::max(x, rect.Left), top + lineHeight / 4, std::min(x + advance - 1, rect.Right),
                                std::min(top + lineHeight, rect.Bottom)};
                FillRect(box, color);
            }
            x += advance;
        }
        top += lineHeight;
    }
}

void NullCanvas::Draw(const TRect& rect, const TPicture& picture)
{
    if (picture.Empty() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const int right = rect.Right - 1;
    const int bottom = rect.Bottom - 1;
    Line({rect.Left, rect.Top}, {right, rect.Top}, NullPictureColor);
    Line({rect.Left, bottom}, {right, bottom}, NullPictureColor);
    Line({rect.Left, rect.Top}, {rect.Left, bottom}, NullPictureColor);
    Line({right, rect.Top}, {right, bottom}, NullPictureColor);
}

// The face, and a raised edge, or a sunken one while held down; a flat
// button at rest shows the background.
void NullCanvas::ButtonFace(const TRect& rect, TButtonState state, bool flat)
{
    if (flat && state == TButtonState::bsUp)
        return;
    FillRect(rect, NullButtonFaceColor);
    PaintBevel(*this, rect, TBevelShape::bsBox,
               state == TButtonState::bsDown ? TBevelStyle::bsLowered : TBevelStyle::bsRaised);
}

NullPixels NullGrab(const TControl* control)
{
    NullPixels grab;
    const NullWindow* window = NullNative(control);
    if (!window || !window->onPaint)
        return grab;
    grab.width = window->width;
    grab.height = window->height;
    grab.pixels.resize(static_cast<std::size_t>(grab.width) * static_cast<std::size_t>(grab.height));
    NullCanvas canvas(*window, grab);
    window->onPaint(canvas);
    return grab;
}
