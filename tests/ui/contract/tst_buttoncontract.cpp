// The speed button's contract, the same over every toolkit: a click is a
// release over the button after a press on it, the button never takes the
// focus, its shortcut clicks it only while its window takes input, and it
// paints its face, glyph and caption as its state says. Each scenario acts
// through the toolkit's driver (WindowDriver.h).

#include "Application.h"
#include "Form.h"
#include "ListView.h"
#include "SpeedButton.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ButtonContract : public ::testing::Test {
protected:
    TForm form;
    TListView* list = nullptr;
    TSpeedButton* button = nullptr;
    int clicks = 0;

    void SetUp() override
    {
        form.SetClientSize(374, 332);
        button = new TSpeedButton(&form);
        button->SetBounds(8, 10, 80, 25);
        button->SetCaption("Открыть");
        button->OnClick = [this](TObject* sender) { clicks += sender == button ? 1 : 100; };
        // A control that takes the focus, as the main window's list does.
        list = new TListView(&form);
        list->SetBounds(8, 44, 358, 280);
        list->AddItem("Ссылка", 0, {"https://example.org/"});
        form.Show();
        list->SetFocus();
        ASSERT_TRUE(Driver::WaitUntil([&] { return Driver::HasFocus(list); }));
    }
    void TearDown() override { Driver::Pump(); }
};

// ---- The mouse ----------------------------------------------------------------

struct PressCase {
    const char* name;
    int releaseX;  // where the button goes up, from the button's left and top
    int releaseY;
    int clicks;
};

class ButtonPress : public ButtonContract, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPress, ClicksOnAReleaseOverTheButtonOnly)
{
    const PressCase& c = GetParam();
    Driver::PressAt(button, 40, 12);
    EXPECT_TRUE(button->Down());
    EXPECT_EQ(button->State(), TButtonState::bsDown);
    EXPECT_EQ(clicks, 0) << "a press alone clicks nothing";
    Driver::ReleaseAt(button, c.releaseX, c.releaseY);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(button->Down());
    // Pressed or clicked, the focus stays where it was.
    EXPECT_TRUE(Driver::HasFocus(list));
    EXPECT_FALSE(Driver::HasFocus(button));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonPress,
                         ::testing::Values(PressCase{"AtThePress", 40, 12, 1},
                                           PressCase{"TopLeftCorner", 0, 0, 1},
                                           PressCase{"BottomRightCorner", 79, 24, 1},
                                           PressCase{"JustRightOfIt", 80, 12, 0},
                                           PressCase{"JustBelowIt", 40, 25, 0},
                                           PressCase{"AboveAndLeft", -3, -3, 0},
                                           PressCase{"OnTheList", 40, 60, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonContract, ARelease_WithoutAPressOnTheButton_ClicksNothing)
{
    Driver::ReleaseAt(button, 40, 12);
    EXPECT_EQ(clicks, 0);
    // The next whole press and release does click, once.
    Driver::PressAt(button, 40, 12);
    Driver::ReleaseAt(button, 40, 12);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonContract, AClickBehindAModalWindowIsDropped)
{
    {
        const auto modal = Driver::ShowToolkitModal(&form);
        ASSERT_TRUE(Driver::WaitUntil([&] { return Driver::NativeBlocksInput(&form); }));
        button->Click();
        EXPECT_EQ(clicks, 0);
    }
    ASSERT_TRUE(Driver::WaitUntil([&] { return !Driver::NativeBlocksInput(&form); }));
    button->Click();
    EXPECT_EQ(clicks, 1);
}

// ---- The shortcut ---------------------------------------------------------------

TEST_F(ButtonContract, ItsShortCutClicksItWhileTheWindowTakesInput)
{
    button->SetShortCut('O', ssCtrl);
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, 'O', ssCtrl), button);
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, 'O', 0), nullptr);
    Driver::PressKey(list, 'O', ssCtrl);
    Driver::Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->Down());
    EXPECT_TRUE(Driver::HasFocus(list));

    // The key without its modifier, or another key, clicks nothing.
    Driver::PressKey(list, 'O');
    Driver::PressKey(list, 'P', ssCtrl);
    Driver::Settle();
    EXPECT_EQ(clicks, 1);

    // Nor while the button is hidden.
    button->Hide();
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, 'O', ssCtrl), nullptr);
    Driver::PressKey(list, 'O', ssCtrl);
    Driver::Settle();
    EXPECT_EQ(clicks, 1);
    button->Show();

    // Nor once the button has none.
    button->SetShortCut(vkNone);
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, 'O', ssCtrl), nullptr);
    Driver::PressKey(list, 'O', ssCtrl);
    Driver::Settle();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonContract, NoShortCutServesAWindowBehindAModalOne)
{
    button->SetShortCut(vkF1);
    const auto modal = Driver::ShowToolkitModal(&form);
    ASSERT_TRUE(Driver::WaitUntil([&] { return Driver::NativeBlocksInput(&form); }));
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, vkF1, 0), nullptr);
}

TEST_F(ButtonContract, AShortCutServesOnlyTheButtonsOwnWindow)
{
    TForm other(nullptr);
    auto* elsewhere = new TSpeedButton(&other);
    elsewhere->SetShortCut(vkF1);
    other.Show();
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, vkF1, 0), nullptr);
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&other, vkF1, 0), elsewhere);
    // Two with the key: the first given it is the one.
    button->SetShortCut(vkF1);
    auto* second = new TSpeedButton(&form);
    second->SetShortCut(vkF1);
    second->Show();  // made after its window showed
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, vkF1, 0), button);
    delete button;
    button = nullptr;
    EXPECT_EQ(TSpeedButton::ShortCutTarget(&form, vkF1, 0), second);
}

// ---- Painting ---------------------------------------------------------------------

// Records what the button draws, in order.
class RecordingCanvas final : public TCanvas {
public:
    struct Call {
        std::string what;
        TRect rect;
        TButtonState state = TButtonState::bsUp;
        bool flat = false;
        TColor color;
    };
    std::vector<Call> calls;

    void FillRect(const TRect& rect, TColor color) override { calls.push_back({"fill", rect, {}, false, color}); }
    void Line(TPoint, TPoint, TColor) override { calls.push_back({"line", {}, {}, false, {}}); }
    TColor EdgeLight() override { return {}; }
    TColor EdgeShadow() override { return {}; }
    // Eight pixels a character, twelve high.
    TSize TextExtent(const std::string& text) override { return {8 * static_cast<int>(text.size()), 12}; }
    void TextRect(const TRect& rect, const std::string&, TAlignment, TTextLayout, TColor color) override
    {
        calls.push_back({"text", rect, {}, false, color});
    }
    void Draw(const TRect& rect, const TPicture&) override { calls.push_back({"glyph", rect, {}, false, {}}); }
    void ButtonFace(const TRect& rect, TButtonState state, bool flat) override
    {
        calls.push_back({"face", rect, state, flat, {}});
    }
};

std::vector<std::string> whatOf(const RecordingCanvas& canvas)
{
    std::vector<std::string> what;
    for (const auto& call : canvas.calls)
        what.push_back(call.what);
    return what;
}

TEST_F(ButtonContract, PaintsTheFaceForItsStateThenTheCentredPair)
{
    button->SetCaption("Stop");  // 32 pixels wide on the recording canvas
    ASSERT_TRUE(button->Glyph().Empty());
    RecordingCanvas rest;
    button->Paint(rest);
    ASSERT_EQ(whatOf(rest), (std::vector<std::string>{"face", "text"}));
    EXPECT_EQ(rest.calls[0].rect, (TRect{0, 0, 80, 25}));
    EXPECT_EQ(rest.calls[0].state, TButtonState::bsUp);
    EXPECT_FALSE(rest.calls[0].flat);
    EXPECT_EQ(rest.calls[1].rect, (TRect{24, 6, 56, 18}));  // the caption alone, centred
    EXPECT_EQ(rest.calls[1].color, WindowTextColor());

    button->SetGlyph("open.svg");
    button->SetGlyphSize(14);
    button->SetFlat(true);
    ASSERT_FALSE(button->Glyph().Empty()) << "the program's picture is found";
    Driver::PressAt(button, 40, 12);
    RecordingCanvas held;
    button->Paint(held);
    Driver::ReleaseAt(button, -5, -5);
    ASSERT_EQ(whatOf(held), (std::vector<std::string>{"face", "glyph", "text"}));
    EXPECT_EQ(held.calls[0].state, TButtonState::bsDown);
    EXPECT_TRUE(held.calls[0].flat);
    // 14 + 4 + 32 = 50 wide from x 15, pushed a pixel right and down.
    EXPECT_EQ(held.calls[1].rect, (TRect{16, 6, 30, 20}));
    EXPECT_EQ(held.calls[2].rect, (TRect{34, 7, 66, 19}));

    button->SetCaption("");
    RecordingCanvas alone;
    button->Paint(alone);
    ASSERT_EQ(whatOf(alone), (std::vector<std::string>{"face", "glyph"}));
    EXPECT_NE(alone.calls[0].state, TButtonState::bsDown);
    EXPECT_EQ(alone.calls[1].rect, (TRect{33, 5, 47, 19}));  // the glyph alone, centred
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
