// The main window's links opened by a double-click or Enter, each key acting
// as its command in each of the window's states, and the focus coming back.

#include "MainScenario.h"

#include <gtest/gtest.h>

using namespace MainScenarios;

namespace {

// The parameter is a row's index counted from 0. LinkScenario's hook puts each address the window
// asks for into opened instead of starting a browser, so the test can compare what was asked for.
class LinkDoubleClick : public LinkScenario, public ::testing::WithParamInterface<int> {};

TEST_P(LinkDoubleClick, OpensTheEntrysAddressOnly)
{
    const int entry = GetParam();
    TListView* list = form->ProdList;
    // Fifteen rows make 0 to 14 the valid indices, which the parameters below rely on. An
    // assertion, because a shorter list would leave Item(entry) without a row.
    ASSERT_EQ(list->Count(), 15);
    Driver::DoubleClickRow(list, entry);
    EXPECT_EQ(list->ItemIndex(), entry);
    // The address is the row's first subitem. Comparing whole vectors also fails if the same link
    // is opened twice.
    EXPECT_EQ(opened, std::vector<std::string>{list->Item(entry)->SubItems().front()});

    // With nothing selected a double-click opens nothing, and the entry that
    // lost its selection keeps no focus frame.
    opened.clear();
    list->SetItemIndex(-1);
    EXPECT_EQ(list->ItemFocused(), nullptr);
    // Called directly, because a double-click sent to a row would select it first and the case
    // without a selection would never be reached.
    form->ProdListDblClick(list);
    EXPECT_TRUE(opened.empty());
}

// First, middle and last of the fifteen rows.
INSTANTIATE_TEST_SUITE_P(MainWindow, LinkDoubleClick, ::testing::Values(0, 7, 14));

// These are Windows virtual-key codes, the numbering TKey uses here.
constexpr TKey vkEnd = 0x23;
constexpr TKey vkUp = 0x26;
constexpr TKey vkDown = 0x28;

constexpr TKey vkHome = 0x24;

struct ListKeyCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other rows' names.
    const char* name;
    std::vector<TKey> moves;  // pressed before Enter
    int entry;                // selected and focused after the moves; -1: none, and nothing opens
    // Left at -1, no row is clicked and the moves start from a list with nothing selected.
    int clicked = -1;         // the entry clicked first
};

class ListKeys : public LinkScenario, public ::testing::WithParamInterface<ListKeyCase> {};

TEST_P(ListKeys, MoveTheSelectionWithTheFocusFrameAndEnterOpens)
{
    const ListKeyCase& c = GetParam();
    TListView* list = form->ProdList;
    // The window opens with the list focused but no row framed, which is why the first Down lands
    // on row 0 and not on row 1.
    ASSERT_TRUE(Driver::HasFocus(list));
    EXPECT_EQ(list->ItemFocused(), nullptr);
    if (c.clicked >= 0) {
        Driver::ClickRow(list, c.clicked);
        ASSERT_EQ(list->ItemIndex(), c.clicked);
    }
    for (const TKey move : c.moves)
        Driver::PressKey(list, move);
    // Stops the test here on a mismatch, since the checks below look up the row at c.entry.
    ASSERT_EQ(list->ItemIndex(), c.entry);
    // Selected and focused together.
    EXPECT_EQ(list->ItemFocused(), c.entry >= 0 ? list->Item(c.entry) : nullptr);
    EXPECT_TRUE(Driver::HasFocus(list));
    Driver::PressKey(list, vkReturn);
    // There is no row whose address could be compared, so the test ends once it has seen that
    // Enter opened nothing.
    if (c.entry < 0) {
        EXPECT_TRUE(opened.empty());
        return;
    }
    EXPECT_EQ(opened, std::vector<std::string>{list->Item(c.entry)->SubItems().front()});
    EXPECT_EQ(list->ItemIndex(), c.entry);  // Enter moves nothing
}

// The entries follow from one step per key: End goes to 14 and Up then to 13; a click on 3
// followed by two Ups goes over 2 to 1.
INSTANTIATE_TEST_SUITE_P(MainWindow, ListKeys,
                         ::testing::Values(ListKeyCase{"Down", {vkDown}, 0},
                                           ListKeyCase{"DownDownDown", {vkDown, vkDown, vkDown}, 2},
                                           ListKeyCase{"DownDownDownUp", {vkDown, vkDown, vkDown, vkUp}, 1},
                                           ListKeyCase{"End", {vkEnd}, 14}, ListKeyCase{"EndUp", {vkEnd, vkUp}, 13},
                                           ListKeyCase{"EndHome", {vkEnd, vkHome}, 0},
                                           ListKeyCase{"NothingSelected", {}, -1},
                                           ListKeyCase{"ClickedThenDown", {vkDown}, 4, 3},
                                           ListKeyCase{"ClickedThenUpUp", {vkUp, vkUp}, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Keys ---------------------------------------------------------------------

enum class KeyState { idle, busy, copyable, copied, selected, failed };
// Chooses which group of checks runs after the key.
enum class KeyEffect { nothing, opens, stops, copies };

struct KeyCase {
    const char* name;
    KeyState state;
    TKey key;
    TShiftState shift;
    KeyEffect effect;
};

class Keys : public MainScenario, public ::testing::WithParamInterface<KeyCase> {};

// Brings the window into the case's state, notes what it shows, sends one key to the list and
// compares. The notes are needed because a key without effect is proved only by nothing having
// changed.
TEST_P(Keys, ActAsTheirCommands)
{
    const KeyCase& c = GetParam();
    // The two files differ in length and content, so the digest on the label tells which of them
    // was read.
    const std::string small(5000, 'q');
    const std::string next(3000, 'n');
    switch (c.state) {
    case KeyState::busy:
        // The file's reads are held at seven eighths, 448 of its 512 MiB, so the job cannot finish
        // before the key arrives.
        answer = makeBigFile();
        form->StartBt->Click();
        // Waits for a caption that begins with the progress text, so the key meets a job that has
        // already reported, not one just starting.
        ASSERT_TRUE(Driver::WaitUntil([this] { return shown().rfind("обработка: ", 0) == 0; }));
        ASSERT_TRUE(form->Busy());
        break;
    case KeyState::copyable:
    case KeyState::copied:
        answer = makeFile("small.bin", small);
        form->StartBt->Click();
        ASSERT_TRUE(finished());
        ASSERT_EQ(shown(), ReferenceMd5(small));
        if (c.state == KeyState::copied) {
            form->MdLabelDblClick(form->MdLabel);
            ASSERT_EQ(offered(), Offer::Copied);
        }
        break;
    case KeyState::selected:
        form->ProdList->SetItemIndex(2);
        break;
    // A row is selected as well, so a wrong copy could take either the failure's text or the
    // link's caption; the clipboard check catches both.
    case KeyState::failed:
        form->ProdList->SetItemIndex(2);
        answer = dir.FilePath("missing.bin");
        form->StartBt->Click();
        // finished() would time out here, because it waits for a digest on offer and a failed job
        // gives none.
        ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy() && form->StartBt->Caption() == Idle; }, 30000));
        ASSERT_EQ(shown(), "файл не найден");
        break;
    case KeyState::idle:
        break;
    }
    // Set after the state is made, because the copied state has just put the digest there. Copying
    // again must therefore replace this text, and a key without effect must leave it.
    Clipboard().SetAsText("left from before");
    // Preparing the state may have opened a dialog already: with a digest shown the count is 1, so
    // an opening key must bring it to 2.
    const int dialogsBefore = dialogs;
    const Offer offerBefore = offered();
    const std::string captionBefore = shown();
    // Replaces the answer only now, after the preparing job has taken its own file.
    answer = makeFile("next.bin", next);

    ASSERT_TRUE(Driver::HasFocus(form->ProdList));  // the list holds the focus
    Driver::PressKey(form->ProdList, c.key, c.shift);
    Driver::Settle();
    // The button never took the focus, and the window stays open.
    EXPECT_TRUE(Driver::HasFocus(form->ProdList));
    EXPECT_TRUE(Driver::NativeVisible(form.get()));
    switch (c.effect) {
    case KeyEffect::opens:
        EXPECT_EQ(dialogs, dialogsBefore + 1);
        EXPECT_TRUE(finished());
        EXPECT_EQ(shown(), ReferenceMd5(next));
        break;
    case KeyEffect::stops:
        // Ctrl+O during a job must stop it without also asking for another file.
        EXPECT_EQ(dialogs, dialogsBefore);
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->StartBt->Caption(), Idle);
        EXPECT_EQ(shown(), "");
        EXPECT_EQ(offered(), Offer::Nothing);
        break;
    case KeyEffect::copies:
        EXPECT_EQ(dialogs, dialogsBefore);
        // captionBefore is the digest of the small file, so this fails if the key left the earlier
        // text in place.
        EXPECT_EQ(Clipboard().AsText(), captionBefore);
        EXPECT_EQ(offered(), Offer::Copied);
        EXPECT_EQ(form->MdLabel->FontColor(), clPurple);
        break;
    case KeyEffect::nothing:
        EXPECT_EQ(dialogs, dialogsBefore);
        EXPECT_EQ(Clipboard().AsText(), "left from before");
        EXPECT_EQ(offered(), offerBefore);
        EXPECT_EQ(form->Busy(), c.state == KeyState::busy);
        // A running job may go on changing its percentage, so the caption is compared only when
        // there is none.
        if (c.state != KeyState::busy) {
            EXPECT_EQ(shown(), captionBefore);
        }
        EXPECT_EQ(form->StartBt->Caption(), c.state == KeyState::busy ? Busy : Idle);
        break;
    }
    // A key without effect leaves the held job running. The button stops it here, because TearDown
    // waits for the worker to end.
    if (form->Busy())
        form->StartBt->Click();
}

// A letter key's code is its capital's character code, whether or not Shift is held; Shift travels
// separately in the case's shift field.
constexpr TKey vkC = 'C';
constexpr TKey vkO = 'O';

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Keys,
    ::testing::Values(KeyCase{"CtrlO_idle_opens", KeyState::idle, vkO, ssCtrl, KeyEffect::opens},
                      KeyCase{"CtrlO_digest_opens", KeyState::copyable, vkO, ssCtrl, KeyEffect::opens},
                      KeyCase{"CtrlO_busy_stops", KeyState::busy, vkO, ssCtrl, KeyEffect::stops},
                      KeyCase{"O_alone", KeyState::idle, vkO, 0, KeyEffect::nothing},
                      KeyCase{"Escape_busy_stops", KeyState::busy, vkEscape, 0, KeyEffect::stops},
                      KeyCase{"Escape_idle", KeyState::idle, vkEscape, 0, KeyEffect::nothing},
                      KeyCase{"Escape_digest", KeyState::copyable, vkEscape, 0, KeyEffect::nothing},
                      KeyCase{"CtrlC_copyable_copies", KeyState::copyable, vkC, ssCtrl, KeyEffect::copies},
                      KeyCase{"CtrlC_copied_copies", KeyState::copied, vkC, ssCtrl, KeyEffect::copies},
                      KeyCase{"CtrlC_idle", KeyState::idle, vkC, ssCtrl, KeyEffect::nothing},
                      KeyCase{"CtrlC_busy", KeyState::busy, vkC, ssCtrl, KeyEffect::nothing},
                      KeyCase{"CtrlC_entry_selected", KeyState::selected, vkC, ssCtrl, KeyEffect::nothing},
                      KeyCase{"C_alone_copyable", KeyState::copyable, vkC, 0, KeyEffect::nothing},
                      KeyCase{"CtrlShiftC_copyable", KeyState::copyable, vkC, ssCtrl | ssShift, KeyEffect::nothing},
                      // Ctrl+Insert is the other copy key: the digest's copy,
                      // never the list's copy of a link's caption.
                      KeyCase{"CtrlInsert_copyable_copies", KeyState::copyable, vkInsert, ssCtrl, KeyEffect::copies},
                      KeyCase{"CtrlInsert_entry_selected", KeyState::selected, vkInsert, ssCtrl, KeyEffect::nothing},
                      KeyCase{"CtrlInsert_after_failure", KeyState::failed, vkInsert, ssCtrl, KeyEffect::nothing},
                      KeyCase{"CtrlC_after_failure", KeyState::failed, vkC, ssCtrl, KeyEffect::nothing}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The focus -----------------------------------------------------------------

// The list keeps the keyboard focus for its window: whatever takes the
// window's activation away and gives it back, the focus is on the list again
// and the keys go on moving its selection.
enum class FocusAway { toolkitModal, aboutWindow, otherWindow, minimised, backgroundClick };

// The names use underscores because they become part of the tests' names.
std::string focusAwayName(FocusAway away)
{
    switch (away) {
    case FocusAway::toolkitModal:
        return "toolkit_modal";
    case FocusAway::aboutWindow:
        return "about_window";
    case FocusAway::otherWindow:
        return "other_window";
    case FocusAway::minimised:
        return "minimised";
    case FocusAway::backgroundClick:
        return "background_click";
    }
    // Reached only by a value outside the enumeration. With no default above, a compiler that
    // checks switches can point out an enumerator without a name.
    return {};
}

class FocusComesBack : public LinkScenario, public ::testing::WithParamInterface<FocusAway> {};

// One Down before the interruption selects row 0 and one after it must select row 1. A lost focus
// or a lost selection would both show, the latter by landing on row 0 again.
TEST_P(FocusComesBack, ToTheListAndTheKeysMoveOn)
{
    TListView* list = form->ProdList;
    Driver::Activate(form.get());
    ASSERT_TRUE(Driver::HasFocus(list));
    Driver::PressKey(list, vkDown);
    ASSERT_EQ(list->ItemIndex(), 0);

    switch (GetParam()) {
    case FocusAway::toolkitModal: {
        auto modal = Driver::ShowToolkitModal(form.get());
        Driver::Pump();
        modal.reset();
        Driver::Activate(form.get());
        break;
    }
    case FocusAway::aboutWindow: {
        // Closed by Escape from within its own modal show.
        bool seen = false;
        // Made before F1 is pressed, because the modal show may not return until the window
        // closes; its own loop runs these turns. Returning false asks for another turn while the
        // window is not yet visible.
        const Stepper closer([&](bool) {
            TAboutForm* about = aboutWindowOf(form.get());
            if (!about || !Driver::NativeVisible(about))
                return false;
            seen = true;
            Driver::PressKey(about, vkEscape);
            return true;
        });
        Driver::PressKey(list, vkF1);
        // No About window exists before F1 either, so the count alone could pass without one ever
        // appearing; seen rules that out.
        ASSERT_TRUE(Driver::WaitUntil([&] { return seen && aboutWindowsOf(form.get()) == 0; }));
        Driver::Activate(form.get());
        break;
    }
    case FocusAway::otherWindow: {
        // Lives only inside this case: it is destroyed after the main window is activated again
        // and before the focus is checked.
        TForm other(nullptr);
        other.Show();
        Driver::Activate(&other);
        Driver::Activate(form.get());
        break;
    }
    case FocusAway::minimised:
        Driver::MinimizeAndRestore(form.get());
        break;
    // Nothing activates the window again here, so the click itself must leave the focus on the
    // list.
    case FocusAway::backgroundClick:
        // Below the Open button, left of the list: the form's own background.
        Driver::PressAt(form.get(), 4, 40);
        Driver::ReleaseAt(form.get(), 4, 40);
        break;
    }
    Driver::Pump();
    EXPECT_TRUE(Driver::HasFocus(list));
    Driver::PressKey(list, vkDown);
    EXPECT_EQ(list->ItemIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FocusComesBack,
                         ::testing::Values(FocusAway::toolkitModal, FocusAway::aboutWindow, FocusAway::otherWindow,
                                           FocusAway::minimised, FocusAway::backgroundClick),
                         [](const ::testing::TestParamInfo<FocusAway>& info) { return focusAwayName(info.param); });

}  // namespace
