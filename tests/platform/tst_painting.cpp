// The look that the controls which paint themselves draw once for every
// platform: the bevel's lines per shape and style, where a picture goes in
// its box, and where a speed button's glyph and caption go. A canvas of a few
// pixels records what is drawn on it.

#include "Canvas.h"
#include "ExtCtrls.h"
#include "SpeedButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two edge colours must differ, since Line tells the edges apart by colour alone.
constexpr TColor Light{250, 250, 250};
constexpr TColor Shadow{60, 60, 60};

// Each pixel as a letter: L for the light edge, S for the shadow, '.' for
// none; anything else drawn, or a pixel drawn outside, fails the test.
class GridCanvas final : public TCanvas {
public:
    // One string for each row from the top down, so a pixel is rows[y][x]. The bounds checks read
    // rows[0], so the height must be at least 1.
    GridCanvas(int width, int height) : rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.')) {}

    std::vector<std::string> rows;

    void FillRect(const TRect&, TColor) override { ADD_FAILURE() << "a bevel fills nothing"; }
    // Both end points belong to the line: from (0,0) to (4,0) marks five pixels. Unlike Mark, it
    // may draw over earlier pixels, as bevel lines share corners. A failed ASSERT leaves only this
    // function; the test goes on, but counts as failed.
    void Line(TPoint from, TPoint to, TColor color) override
    {
        ASSERT_TRUE(from.X == to.X || from.Y == to.Y) << "only lines across or down";
        // A '?' is in none of the expected rows, so a wrong colour shows up when the rows are
        // compared.
        const char mark = color == Light ? 'L' : color == Shadow ? 'S' : '?';
        // The ends may come in either order. As one coordinate is the same at both, one of the two
        // loops runs just once.
        for (int y = std::min(from.Y, to.Y); y <= std::max(from.Y, to.Y); ++y)
            for (int x = std::min(from.X, to.X); x <= std::max(from.X, to.X); ++x) {
                ASSERT_TRUE(y >= 0 && y < static_cast<int>(rows.size()) && x >= 0 &&
                            x < static_cast<int>(rows[0].size()))
                    << x << "," << y;
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = mark;
            }
    }
    TColor EdgeLight() override { return Light; }
    TColor EdgeShadow() override { return Shadow; }
    // Measuring draws nothing, so this is no failure, unlike the other calls a bevel has no use
    // for.
    TSize TextExtent(const std::string&) override { return {}; }
    void TextRect(const TRect&, const std::string&, TAlignment, TTextLayout, TColor) override
    {
        ADD_FAILURE() << "a bevel draws no text";
    }
    void Draw(const TRect&, const TPicture&) override { ADD_FAILURE() << "a bevel draws no picture"; }
    void ButtonFace(const TRect&, TButtonState, bool) override { ADD_FAILURE() << "a bevel has no button face"; }

    // Marks a rectangle's pixels; a pixel marked twice, or outside, fails.
    void Mark(const TRect& r, char mark)
    {
        // Right and Bottom are exclusive here, so an empty rectangle marks nothing.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                ASSERT_TRUE(y >= 0 && y < static_cast<int>(rows.size()) && x >= 0 && x < static_cast<int>(rows[0].size()))
                    << x << "," << y;
                char& pixel = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // Catches a glyph and a caption that overlap, which the finished rows might not
                // show.
                ASSERT_EQ(pixel, '.') << "drawn over at " << x << "," << y;
                pixel = mark;
            }
    }
};

struct BevelCase {
    const char* what;
    TBevelShape shape;
    TBevelStyle style;
    std::vector<std::string> rows;  // 5 by 4
};

class BevelLook : public testing::TestWithParam<BevelCase> {};

TEST_P(BevelLook, DrawsItsLines)
{
    const BevelCase& c = GetParam();
    GridCanvas canvas(5, 4);
    PaintBevel(canvas, {0, 0, 5, 4}, c.shape, c.style);
    EXPECT_EQ(canvas.rows, c.rows) << c.what;
}

using S = TBevelShape;
// Raised and lowered swap the two colours. In a frame both rings are 4 by 3, the second starting
// at (1,1), and the second wins where they cross: in the lowered one the pixels (3,1) and (1,2)
// are light.
const BevelCase bevelCases[] = {
    // The bottom and right lines take the corners they share.
    {"lowered box", S::bsBox, TBevelStyle::bsLowered, {"SSSSL", "S...L", "S...L", "LLLLL"}},
    {"raised box", S::bsBox, TBevelStyle::bsRaised, {"LLLLS", "L...S", "L...S", "SSSSS"}},
    // A dark ring and a light one a pixel further down and right.
    {"lowered frame", S::bsFrame, TBevelStyle::bsLowered, {"SSSS.", "SLLLL", "SLSSL", ".LLLL"}},
    {"raised frame", S::bsFrame, TBevelStyle::bsRaised, {"LLLL.", "LSSSS", "LSLLS", ".SSSS"}},
    {"lowered top line", S::bsTopLine, TBevelStyle::bsLowered, {"SSSSS", "LLLLL", ".....", "....."}},
    {"raised top line", S::bsTopLine, TBevelStyle::bsRaised, {"LLLLL", "SSSSS", ".....", "....."}},
    {"lowered bottom line", S::bsBottomLine, TBevelStyle::bsLowered, {".....", ".....", "SSSSS", "LLLLL"}},
    {"lowered left line", S::bsLeftLine, TBevelStyle::bsLowered, {"SL...", "SL...", "SL...", "SL..."}},
    {"raised right line", S::bsRightLine, TBevelStyle::bsRaised, {"...LS", "...LS", "...LS", "...LS"}},
};

// Without a name function the cases are only numbered, so each failure message prints the case's
// own description.
INSTANTIATE_TEST_SUITE_P(Painting, BevelLook, testing::ValuesIn(bevelCases));

TEST(Painting, BevelInABoxAwayFromTheOrigin)
{
    GridCanvas canvas(5, 4);
    // Covers columns 1 to 3 and rows 1 to 2, so an edge placed from the canvas's corner instead of
    // the box's would show.
    PaintBevel(canvas, {1, 1, 4, 3}, S::bsBox, TBevelStyle::bsRaised);
    EXPECT_EQ(canvas.rows, (std::vector<std::string>{".....", ".LLS.", ".SSS.", "....."}));
    GridCanvas empty(5, 4);
    // Right - 1 lies left of Left here, so lines drawn without a check for an empty box would run
    // backwards and still mark pixels.
    PaintBevel(empty, {2, 2, 2, 4}, S::bsBox, TBevelStyle::bsRaised);  // no width: nothing
    EXPECT_EQ(empty.rows, (std::vector<std::string>(4, ".....")));
}

struct FitCase {
    const char* what;
    TSize picture;
    TRect box;
    TRect placed;
};

class PictureFit : public testing::TestWithParam<FitCase> {};

TEST_P(PictureFit, CentredAndAsLargeAsFits)
{
    const FitCase& c = GetParam();
    const TRect placed = FitPicture(c.picture, c.box);
    // The edges are written out so that a failure shows the rectangle as numbers.
    EXPECT_EQ(placed, c.placed) << c.what << ": " << placed.Left << "," << placed.Top << " " << placed.Right << ","
                                << placed.Bottom;
}

// The tighter side sets the scale and the spare room is halved, rounding down. In the 40 by 101
// box the square is 40 high and 61 rows are spare: 30 go above and 31 below. The 3 by 1 picture
// becomes 10 wide and 10 / 3 = 3 high, with 7 / 2 = 3 rows above. With no picture or no room, the
// result is an empty rectangle at the box's top left corner.
const FitCase fitCases[] = {
    {"square into its own size", {32, 32}, {0, 0, 32, 32}, {0, 0, 32, 32}},
    {"square scaled down", {32, 32}, {0, 0, 12, 12}, {0, 0, 12, 12}},
    {"square scaled up", {32, 32}, {0, 0, 48, 48}, {0, 0, 48, 48}},
    {"square in a wide box", {32, 32}, {0, 0, 100, 40}, {30, 0, 70, 40}},
    {"square in a tall box", {32, 32}, {0, 0, 40, 101}, {0, 30, 40, 70}},
    {"wide picture", {64, 32}, {0, 0, 100, 100}, {0, 25, 100, 75}},
    {"tall picture", {32, 64}, {0, 0, 100, 100}, {25, 0, 75, 100}},
    {"rounded down, never over", {3, 1}, {0, 0, 10, 10}, {0, 3, 10, 6}},
    {"box away from the origin", {16, 16}, {354, 2, 366, 14}, {354, 2, 366, 14}},
    {"no picture", {0, 0}, {5, 6, 50, 60}, {5, 6, 5, 6}},
    {"no room", {16, 16}, {5, 6, 5, 60}, {5, 6, 5, 6}},
};

INSTANTIATE_TEST_SUITE_P(Painting, PictureFit, testing::ValuesIn(fitCases));

// The rows of the cases below show the gap at this width.
static_assert(SpeedButtonGlyphGap == 4);

// A glyphSide of 0 means no glyph, and a caption of width 0 means no caption.
struct ContentCase {
    const char* what;
    TRect box;
    int glyphSide;
    TSize caption;
    bool down;
    std::vector<std::string> rows;  // 16 by 6: G for the glyph, T for the caption
};

class SpeedButtonContent : public testing::TestWithParam<ContentCase> {};

TEST_P(SpeedButtonContent, GlyphAndCaptionAreOneCentredPair)
{
    const ContentCase& c = GetParam();
    const TSpeedButtonContent placed = PlaceSpeedButtonContent(c.box, c.glyphSide, c.caption, c.down);
    GridCanvas canvas(16, 6);
    // Both go on one canvas, so Mark also checks that they stay apart and inside it.
    canvas.Mark(placed.Glyph, 'G');
    canvas.Mark(placed.Caption, 'T');
    EXPECT_EQ(canvas.rows, c.rows) << c.what;
    // What is not shown takes no room at all.
    if (c.glyphSide == 0) {
        // An empty rectangle anywhere would leave the rows unchanged, so only this comparison
        // shows that it is all zeros.
        EXPECT_EQ(placed.Glyph, TRect{}) << c.what;
    }
    if (c.caption.Width == 0) {
        EXPECT_EQ(placed.Caption, TRect{}) << c.what;
    }
}

// In the first case 3 for the glyph, 4 for the gap and 4 for the caption make 11 of 16 columns.
// Half of the spare 5, rounded down, puts the glyph at column 2 and the caption at 2 + 3 + 4 = 9.
// Each is centred by its own height: the glyph from row (6 - 3) / 2 = 1, the caption from row (6 -
// 2) / 2 = 2. The gap counts only when both are shown: a glyph of 4 alone starts at (16 - 4) / 2 =
// 6.
const ContentCase contentCases[] = {
    {"glyph and caption", {0, 0, 16, 6}, 3, {4, 2}, false,
     {"................", "..GGG...........", "..GGG....TTTT...", "..GGG....TTTT...", "................",
      "................"}},
    {"held down: a pixel right and down", {0, 0, 16, 6}, 3, {4, 2}, true,
     {"................", "................", "...GGG..........", "...GGG....TTTT..", "...GGG....TTTT..",
      "................"}},
    {"odd room: the spare pixel on the right", {0, 0, 14, 5}, 3, {4, 1}, false,
     {"................", ".GGG............", ".GGG....TTTT....", ".GGG............", "................",
      "................"}},
    {"the glyph alone", {0, 0, 16, 6}, 4, {}, false,
     {"................", "......GGGG......", "......GGGG......", "......GGGG......", "......GGGG......",
      "................"}},
    {"the caption alone", {0, 0, 16, 6}, 0, {6, 2}, false,
     {"................", "................", ".....TTTTTT.....", ".....TTTTTT.....", "................",
      "................"}},
    {"a box away from the origin", {4, 2, 16, 6}, 2, {2, 2}, false,
     {"................", "................", "................", "......GG....TT..", "......GG....TT..",
      "................"}},
    {"nothing to show", {0, 0, 16, 6}, 0, {}, false, std::vector<std::string>(6, "................")},
};

INSTANTIATE_TEST_SUITE_P(Painting, SpeedButtonContent, testing::ValuesIn(contentCases));

}  // namespace
