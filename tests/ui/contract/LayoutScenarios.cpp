// The windows on screens of other densities: laid out scaled, and back.

#include "MainScenario.h"

#include <gtest/gtest.h>

using namespace MainScenarios;

namespace {

// ---- Screens of other densities ---------------------------------------------
// The windows are laid out in the pixels of a screen of 96 per inch. On a
// denser screen every place and size is that value scaled and rounded, the
// fonts and the pictures with it, and nothing is cut off; back on the first
// screen nothing has moved by a pixel. Where the toolkit scales whole windows
// itself, the layer sees the layout's own pixels and the same rules hold.

// The layout's length on the screen the form is on.
int onScreen(TForm* form, int pixels)
{
    return static_cast<int>(std::lround(pixels * Driver::LayoutScale(form)));
}

// A font's height there: whole pixels, rounded down, so that text made to
// fit at 96 still fits.
int fontOnScreen(TForm* form, int pixels)
{
    return static_cast<int>(std::floor(pixels * Driver::LayoutScale(form) + 1e-9));
}

std::vector<int> sides(const Driver::Rect& r)
{
    return {r.left, r.top, r.width, r.height};
}

std::vector<int> scaled(TForm* form, std::vector<int> values)
{
    for (int& value : values)
        value = onScreen(form, value);
    return values;
}

// The main window as its layout gives it, on the screen it is on.
void expectMainWindowLaidOut(TMainForm* form)
{
    TForm* f = form;
    const Driver::Rect client = Driver::ClientArea(form);
    EXPECT_EQ(std::vector<int>({client.width, client.height}), scaled(f, {374, 332}));
    struct Place {
        TControl* control;
        std::vector<int> layout;
    };
    for (const Place& p : {Place{form->MdLabel, {93, 15, 273, 20}}, Place{form->StartBt, {8, 10, 80, 25}},
                           Place{form->ProdList, {8, 44, 358, 280}}, Place{form->DigestMark, {354, 2, 12, 12}},
                           Place{form->SpeedLabel, {93, 1, 257, 13}}})
        EXPECT_EQ(sides(Driver::Geometry(p.control)), scaled(f, p.layout)) << p.control->Name();
    // The line of the read's speed keeps to the strip above the label, left
    // of the mark.
    const Driver::Rect speed = Driver::Geometry(form->SpeedLabel);
    EXPECT_LE(speed.right(), Driver::Geometry(form->DigestMark).left);
    EXPECT_LE(speed.top + speed.height, Driver::Geometry(form->MdLabel).top);
    // The About command: a square as tall as the header row, at its right.
    const Driver::Rect about = Driver::Geometry(form->AboutBt);
    const Driver::Rect header = Driver::HeaderRow(form->ProdList);
    EXPECT_EQ(about.top, header.top);
    EXPECT_EQ(about.height, header.height);
    EXPECT_EQ(about.right(), Driver::InnerRight(form->ProdList) - onScreen(f, HeaderPinMargin));

    // The fonts and the pictures are the screen's size too.
    EXPECT_EQ(Driver::FontHeight(form->MdLabel), fontOnScreen(f, 15));
    EXPECT_EQ(Driver::FontHeight(form->SpeedLabel), fontOnScreen(f, 11));
    EXPECT_EQ(Driver::FontHeight(form->StartBt), fontOnScreen(f, 11));
    EXPECT_EQ(Driver::FontHeight(form->ProdList), fontOnScreen(f, 11));
    EXPECT_EQ(Driver::RowPictureSide(form->ProdList), onScreen(f, 16));

    // Nothing is cut off: a digest of the widest digits, the button's glyph
    // and either caption, the column's caption and every entry beside its
    // picture.
    const int label = Driver::Geometry(form->MdLabel).width;
    for (const char* digest : {"0123456789abcdef0123456789abcdef", "dddddddddddddddddddddddddddddddd",
                               "00000000000000000000000000000000"})
        EXPECT_LE(Driver::TextWidth(form->MdLabel, digest), label) << digest;
    // The longest speeds and times, in the line's height too.
    for (const char* said : {"999 КБ/с, осталось 59 мин 59 с", "999 Б/с, осталось 2777 ч 46 мин",
                             "8888 МБ/с, осталось 59 с"}) {
        EXPECT_LE(Driver::TextWidth(form->SpeedLabel, said), speed.width) << said;
    }
    EXPECT_LE(Driver::FontHeight(form->SpeedLabel), speed.height);
    const int button = Driver::Geometry(form->StartBt).width;
    for (const std::string& caption : {Idle, Busy})
        EXPECT_LE(onScreen(f, 16 + SpeedButtonGlyphGap) + Driver::TextWidth(form->StartBt, caption), button)
            << caption;
    const int column = onScreen(f, form->ProdList->ColumnWidth());
    EXPECT_LE(Driver::TextWidth(form->ProdList, form->ProdList->ColumnCaption()), column);
    for (int k = 0; k < form->ProdList->Count(); ++k)
        EXPECT_LE(onScreen(f, 16 + 8) + Driver::TextWidth(form->ProdList, form->ProdList->Item(k)->Caption()), column)
            << k;
}

TEST_F(MainScenario, OpensLaidOutForTheScreenItIsOn)
{
    // A run on a screen set up before the start says which (CMakeLists.txt).
    if (const char* expected = std::getenv("QUORVEL_EXPECTED_SCALE")) {
        EXPECT_DOUBLE_EQ(Driver::ScreenScale(form.get()), std::atof(expected));
    }
    expectMainWindowLaidOut(form.get());
}

class ScreenDensity : public MainScenario, public ::testing::WithParamInterface<int> {
protected:
    // The window moved to a screen of the density; false where the toolkit
    // scales whole windows itself.
    bool moveTo(int dpi) { return dpi == form->PixelsPerInch() || Driver::MoveToScreenOfDpi(form.get(), dpi); }
    std::vector<std::vector<int>> geometry()
    {
        std::vector<std::vector<int>> all = {sides(Driver::ClientArea(form.get()))};
        for (TControl* control : {static_cast<TControl*>(form->MdLabel), static_cast<TControl*>(form->StartBt),
                                  static_cast<TControl*>(form->ProdList), static_cast<TControl*>(form->AboutBt),
                                  static_cast<TControl*>(form->DigestMark), static_cast<TControl*>(form->SpeedLabel)})
            all.push_back(sides(Driver::Geometry(control)));
        all.push_back({Driver::FontHeight(form->MdLabel), Driver::FontHeight(form->SpeedLabel),
                       Driver::FontHeight(form->ProdList),
                       Driver::RowPictureSide(form->ProdList)});
        return all;
    }
};

TEST_P(ScreenDensity, TheMainWindowIsLaidOutAgainScaled)
{
    ASSERT_TRUE(moveTo(GetParam()));
    EXPECT_EQ(form->PixelsPerInch(), GetParam());
    expectMainWindowLaidOut(form.get());

    // A whole job shows its digest, which the window copies, as anywhere.
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    answer = makeFile("fox.txt", fox);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_LE(Driver::CaptionWidth(form->MdLabel), Driver::Geometry(form->MdLabel).width);
}

TEST_P(ScreenDensity, BackOnTheFirstScreenNothingHasMoved)
{
    const int first = form->PixelsPerInch();
    const auto before = geometry();
    const Driver::Rect frame = Driver::Frame(form.get());
    ASSERT_TRUE(moveTo(GetParam()));
    // The frame the desktop suggested is taken, at its top left.
    EXPECT_EQ(Driver::Frame(form.get()).left, frame.left);
    EXPECT_EQ(Driver::Frame(form.get()).top, frame.top);
    ASSERT_TRUE(moveTo(first));
    EXPECT_EQ(geometry(), before);
    EXPECT_EQ(Driver::Frame(form.get()).width, frame.width);
    EXPECT_EQ(Driver::Frame(form.get()).height, frame.height);
}

// The densities a window is moved to: where the toolkit scales whole
// windows itself, the layout's own (the suite then runs under its scale
// factors, see CMakeLists.txt).
std::vector<int> densities()
{
    if (!Driver::TraitsOf().layerScales)
        return {96};
    return {96, 120, 144, 192};
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ScreenDensity, ::testing::ValuesIn(densities()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// The About window: its owner's density, its pictures and texts at their
// size, nothing cut or overlapping; and laid out again on another screen.
class AboutScreenDensity : public AboutScenario, public ::testing::WithParamInterface<int> {
protected:
    void expectLaidOut(TAboutForm* about)
    {
        TForm* f = about;
        const Driver::Rect window = Driver::ClientArea(about);
        EXPECT_EQ(sides(Driver::Geometry(about->BakPanel)), sides(window));
        EXPECT_EQ(sides(Driver::Geometry(about->IconImage)), scaled(f, {14, 12, 48, 48}));
        for (TSpeedButton* button : {about->WebBt, about->EmailBt, about->DonateBt})
            EXPECT_EQ(Driver::Geometry(button).width, onScreen(f, 26)) << button->Name();
        EXPECT_EQ(Driver::Geometry(about->CloseBt).width, onScreen(f, 20));
        EXPECT_EQ(Driver::FontHeight(about->ProdNameLabel), fontOnScreen(f, 24));
        EXPECT_EQ(Driver::FontHeight(about->InfoLabel), fontOnScreen(f, 11));
        expectInsideAndApart(window, {about->Bevel2, about->ProdNameLabel, about->InfoLabel, about->CloseBt,
                                      about->IconImage, about->WebBt, about->DonateBt, about->EmailBt});
        EXPECT_LE(Driver::CaptionWidth(about->ProdNameLabel), Driver::Geometry(about->ProdNameLabel).width);
        // Each line of the text fits its label.
        const std::string& info = about->InfoLabel->Caption();
        for (std::size_t start = 0; start <= info.size();) {
            const std::size_t end = std::min(info.find('\n', start), info.size());
            std::string line = info.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            EXPECT_LE(Driver::TextWidth(about->InfoLabel, line), Driver::Geometry(about->InfoLabel).width) << line;
            start = end + 1;
        }
    }
};

TEST_P(AboutScreenDensity, TakesItsOwnersScreenAndFitsItsTexts)
{
    ASSERT_TRUE(GetParam() == owner->PixelsPerInch() || Driver::MoveToScreenOfDpi(owner.get(), GetParam()));
    TAboutForm* about = showAbout();
    EXPECT_EQ(about->PixelsPerInch(), owner->PixelsPerInch());
    expectLaidOut(about);

    // Moved on to a screen twice as dense, and back.
    const int first = about->PixelsPerInch();
    if (!Driver::TraitsOf().layerScales) {
        delete about;
        return;
    }
    ASSERT_TRUE(Driver::MoveToScreenOfDpi(about, first * 2));
    expectLaidOut(about);
    ASSERT_TRUE(Driver::MoveToScreenOfDpi(about, first));
    expectLaidOut(about);
    delete about;
}

INSTANTIATE_TEST_SUITE_P(About, AboutScreenDensity, ::testing::ValuesIn(densities()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
