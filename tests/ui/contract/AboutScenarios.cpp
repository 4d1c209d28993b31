// The About window, alone and as the main window's command.

#include "MainScenario.h"

#include <gtest/gtest.h>

using namespace MainScenarios;

namespace {

// Drives the About window with clicks, keys and close requests, then checks what the fixture
// recorded: targets handed to the desktop are in opened, windows asked to move are in moves.
// Scenarios that use showAbout delete the window themselves. A modal show holds its caller until
// the window closes, so there a Stepper is set up first to act from inside that loop, and closing
// the window also frees it.
TEST_F(AboutScenario, ShowsTheStoredTextsAndItsPicturesWithNothingCutOrOverlapping)
{
    TAboutForm* about = showAbout();
    EXPECT_EQ(about->ProdNameLabel->Caption(), ProductName);
    EXPECT_EQ(about->InfoLabel->Caption(), AboutInfo);
    EXPECT_EQ(Driver::NativeHint(about->WebBt), "Visit our home page");
    EXPECT_EQ(Driver::NativeHint(about->EmailBt), "Send us your comments or suggestions");
    EXPECT_EQ(Driver::NativeHint(about->DonateBt), "Support Quorvel today!");
    for (TSpeedButton* button : {about->CloseBt, about->WebBt, about->EmailBt, about->DonateBt})
        EXPECT_FALSE(button->Glyph().Empty()) << button->Name();

    // Every control lies wholly inside the window, and no two overlap.
    const Driver::Rect window = Driver::Geometry(about->BakPanel);
    // Only the panel's size is used, as a rectangle from 0, 0, so the panel's own offset does not
    // count.
    expectInsideAndApart(Driver::Rect{0, 0, window.width, window.height},
                         {about->Bevel2, about->ProdNameLabel, about->InfoLabel, about->CloseBt, about->IconImage,
                          about->WebBt, about->DonateBt, about->EmailBt});
    // The name is not cut off.
    EXPECT_LE(Driver::CaptionWidth(about->ProdNameLabel), Driver::Geometry(about->ProdNameLabel).width);
    delete about;
}

// The About window first shows centred on its owner's window, wherever that
// is; shown again, it stays where it was put.
TEST_F(AboutScenario, FirstShowsCentredOnItsOwner)
{
    owner->SetClientSize(520, 410);
    owner->SetLeft(143);
    owner->SetTop(97);
    owner->Show();
    ASSERT_TRUE(Driver::WaitUntil([this] { return Driver::NativeVisible(owner.get()); }));
    // The middle is read once the owner is visible, so it comes from the window as shown and not
    // from the values set above. Width and Height are used because the client size may leave out a
    // frame.
    const int centreX = owner->Left() + owner->Width() / 2;
    const int centreY = owner->Top() + owner->Height() / 2;

    TAboutForm* about = showAbout();
    // The tolerance of 1 covers halves that do not divide evenly. With widths of 520 and 301 and
    // the owner at 143, the owner's middle is 403; the window's left is 143 + 109 = 252, and its
    // middle 252 + 150 = 402.
    EXPECT_NEAR(about->Left() + about->Width() / 2, centreX, 1);
    EXPECT_NEAR(about->Top() + about->Height() / 2, centreY, 1);

    about->Hide();
    // Only the left edge is moved, by 37 pixels: centring again on the second show would undo that
    // and fail the exact comparison below. Hide leaves the window alive, so the same object is
    // shown again.
    const int movedLeft = about->Left() + 37;
    about->SetLeft(movedLeft);
    about->Show();
    EXPECT_TRUE(Driver::WaitUntil([about] { return Driver::NativeVisible(about); }));
    EXPECT_EQ(about->Left(), movedLeft);
    delete about;
}

struct TargetCase {
    const char* name;
    // A member pointer rather than a button, because the rows are made before the window they are
    // applied to exists.
    TSpeedButton* TAboutForm::*button;
    const char* target;
};

// Adds only the parameter, as AboutScenario already brings the test base; TestWithParam would
// bring a second one.
class AboutTargets : public AboutScenario, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(AboutTargets, EachClickAsksTheDesktopToOpenTheTarget)
{
    TAboutForm* about = showAbout();
    TSpeedButton* button = about->*GetParam().button;
    clickMiddle(button);
    EXPECT_EQ(opened, std::vector<std::string>{GetParam().target});
    // A second click asks again; the window stays as it was.
    clickMiddle(button);
    EXPECT_EQ(opened, (std::vector<std::string>{GetParam().target, GetParam().target}));
    EXPECT_TRUE(Driver::NativeVisible(about));
    EXPECT_EQ(aboutWindowsOf(owner.get()), 1);
    // A press on a button must not reach the background and start a move of the window.
    EXPECT_TRUE(moves.empty());
    delete about;
}

INSTANTIATE_TEST_SUITE_P(
    About, AboutTargets,
    ::testing::Values(TargetCase{"home_page", &TAboutForm::WebBt, "https://talvane.example/quorvel/"},
                      TargetCase{"e_mail", &TAboutForm::EmailBt, "mailto:feedback@talvane.example?subject=Quorvel"},
                      TargetCase{"donation_page", &TAboutForm::DonateBt, "https://talvane.example/donate/"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BackgroundPressCase {
    const char* name;
    TMouseButton button;
    bool onTheName;  // labels let the press through to the background
    bool moves;
};

class AboutBackgroundPress : public AboutScenario, public ::testing::WithParamInterface<BackgroundPressCase> {};

TEST_P(AboutBackgroundPress, OnlyTheLeftButtonMovesTheWindow)
{
    const BackgroundPressCase& c = GetParam();
    TAboutForm* about = showAbout();
    TControl* target = about->BakPanel;
    const Driver::Rect panel = Driver::Geometry(about->BakPanel);
    int x = panel.width / 2;
    // Four pixels above the panel's lower edge. The point has to be bare panel, or a control there
    // would take the press.
    int y = panel.height - 4;
    if (c.onTheName) {
        target = about->ProdNameLabel;
        x = 4;
        y = Driver::Geometry(target).height / 2;
    }
    Driver::PressAt(target, x, y, c.button);
    Driver::ReleaseAt(target, x, y, c.button);
    // The whole list is compared, so the left button must ask for exactly one move, and the others
    // for none.
    EXPECT_EQ(moves, c.moves ? std::vector<TForm*>{about} : std::vector<TForm*>{});
    EXPECT_TRUE(Driver::NativeVisible(about));
    EXPECT_TRUE(opened.empty());
    delete about;
}

INSTANTIATE_TEST_SUITE_P(About, AboutBackgroundPress,
                         ::testing::Values(BackgroundPressCase{"left", TMouseButton::mbLeft, false, true},
                                           BackgroundPressCase{"right", TMouseButton::mbRight, false, false},
                                           BackgroundPressCase{"middle", TMouseButton::mbMiddle, false, false},
                                           BackgroundPressCase{"left_on_the_name", TMouseButton::mbLeft, true, true},
                                           BackgroundPressCase{"right_on_the_name", TMouseButton::mbRight, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class AboutClose { closeButton, desktopRequest, escapeKey };

class AboutCloses : public AboutScenario, public ::testing::WithParamInterface<AboutClose> {};

TEST_P(AboutCloses, EndsItsModalShowAndFreesIt)
{
    auto* about = new TAboutForm(owner.get());
    EXPECT_EQ(aboutWindowsOf(owner.get()), 1);
    // Set up before ShowModal, which does not return while the window is open. Returning false
    // asks for another turn until the window is visible; the last turn acts even if it is not.
    const Stepper closer([&](bool lastTurn) {
        if (!Driver::NativeVisible(about) && !lastTurn)
            return false;
        switch (GetParam()) {
        case AboutClose::closeButton:
            clickMiddle(about->CloseBt);
            break;
        case AboutClose::escapeKey:
            Driver::PressKey(about, vkEscape);
            break;
        case AboutClose::desktopRequest:
            Driver::UserClose(about);
            break;
        }
        // If the way under test left the window open, this closes it, so that ShowModal can
        // return.
        if (lastTurn && Driver::NativeVisible(about))
            Driver::UserClose(about);
        return true;
    });
    // All three ways end with mrCancel. From here on about may point to a freed window, so the
    // owner is asked how many it holds.
    EXPECT_EQ(about->ShowModal(), mrCancel);
    // Hidden at once, destroyed when the loop handles the release; the owner
    // stays and takes input again.
    ASSERT_TRUE(Driver::WaitUntil([this] { return aboutWindowsOf(owner.get()) == 0; }));
    EXPECT_TRUE(FormTakesInput(owner.get()));
}

INSTANTIATE_TEST_SUITE_P(About, AboutCloses,
                         ::testing::Values(AboutClose::closeButton, AboutClose::desktopRequest, AboutClose::escapeKey),
                         [](const auto& info) {
                             return std::string(info.param == AboutClose::closeButton      ? "close_button"
                                                : info.param == AboutClose::desktopRequest ? "desktop_request"
                                                                                           : "escape_key");
                         });

// The main window's About command, by its button or F1: each time a new
// About window, shown modally over it, gone once closed.
class AboutCommand : public MainScenario, public ::testing::WithParamInterface<bool> {};

TEST_P(AboutCommand, ShowsANewModalAboutWindowEachTime)
{
    const bool byKey = GetParam();
    ASSERT_NE(form->AboutBt, nullptr);
    EXPECT_EQ(Driver::NativeHint(form->AboutBt), "О программе");
    EXPECT_FALSE(form->AboutBt->Glyph().Empty());
    EXPECT_EQ(form->AboutBt->ShortCut(), vkF1);
    EXPECT_EQ(form->AboutBt->ShortCutShift(), TShiftState(0));
    for (int round = 1; round <= 2; ++round) {
        // Filled inside the modal loop and checked after it, when the About window is gone; the
        // captions are copied for that reason. The flags start as the opposite of what is
        // expected, so one that was never filled in fails.
        struct Sighting {
            bool seen = false;
            TComponent* owner = nullptr;
            int ownerHolds = 0;
            bool mainBlocked = false;
            bool mainTakesInput = true;
            std::string name;
            std::string info;
        } sighting;
        const Stepper closer([&](bool lastTurn) {
            TAboutForm* about = aboutWindowOf(form.get());
            if (!about || !Driver::NativeVisible(about))
                return false;
            sighting.seen = true;
            sighting.owner = about->Owner();
            sighting.ownerHolds = aboutWindowsOf(form.get());
            sighting.mainBlocked = Driver::NativeBlocksInput(form.get());
            sighting.mainTakesInput = FormTakesInput(form.get());
            sighting.name = about->ProdNameLabel->Caption();
            sighting.info = about->InfoLabel->Caption();
            // The last turn closes by a desktop request instead of the button, so the round can
            // end even when the button does not answer.
            if (lastTurn)
                Driver::UserClose(about);
            else
                clickMiddle(about->CloseBt);
            return true;
        });
        // The key goes to the list and not to the button, so F1 has to work as a shortcut of the
        // window.
        if (byKey)
            Driver::PressKey(form->ProdList, vkF1);
        else
            clickMiddle(form->AboutBt);
        // The count is also 0 before the command takes effect, so alone it could be met too early;
        // seen makes the wait cover both the opening and the release.
        ASSERT_TRUE(Driver::WaitUntil([&] { return sighting.seen && aboutWindowsOf(form.get()) == 0; }))
            << "round " << round;
        EXPECT_EQ(sighting.owner, form.get());
        EXPECT_EQ(sighting.ownerHolds, 1);
        EXPECT_TRUE(sighting.mainBlocked);
        EXPECT_FALSE(sighting.mainTakesInput);
        EXPECT_EQ(sighting.name, ProductName);
        EXPECT_EQ(sighting.info, AboutInfo);
        // The main window takes input again.
        EXPECT_TRUE(FormTakesInput(form.get()));
        EXPECT_FALSE(Driver::NativeBlocksInput(form.get()));
        EXPECT_TRUE(Driver::NativeVisible(form.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(About, AboutCommand, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "F1" : "AboutBt"); });

}  // namespace
