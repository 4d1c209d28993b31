// The widget layer's contract, the same over every toolkit: what closing a
// window does, modal show, posted messages, key preview, the list's reports,
// the pin at the list header's end, a panel's presses and look, and files
// dropped on a window. Each scenario acts and looks through the toolkit's
// driver (WindowDriver.h).

#include "Application.h"
#include "Clipboard.h"
#include "ExtCtrls.h"
#include "Form.h"
#include "Label.h"
#include "HeaderPin.h"
#include "ListView.h"
#include "Messages.h"
#include "SpeedButton.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The caption and text pairs appended by the hook that main installs, oldest first.
// WindowContract::SetUp empties the list, so inside a test front() is the first box that this very
// test caused.
std::vector<std::pair<std::string, std::string>>& errorBoxes()
{
    static std::vector<std::pair<std::string, std::string>> boxes;
    return boxes;
}

// Keeps a copy of each message its window procedure gets, then hands the original to a handler the
// test may swap at any time. The override doesn't pass messages on to TForm, so whatever reaches
// it ends here.
class RecordingForm : public TForm {
public:
    using TForm::TForm;
    std::vector<TMessage> received;
    std::function<void(TMessage&)> onMessage;

protected:
    void WndProc(TMessage& message) override
    {
        // Copied before the handler runs: the record shows the message as it arrived, even if the
        // handler alters it or the handler's work brings in further messages.
        received.push_back(message);
        if (onMessage)
            onMessage(message);
    }
};

// A form that says when it goes.
class WatchedForm final : public RecordingForm {
public:
    // The flag belongs to the test and must outlive the form. The constructor doesn't reset it, so
    // the test has to start it at false.
    WatchedForm(TComponent* owner, bool* destroyed) : RecordingForm(owner), m_destroyed(destroyed) {}
    ~WatchedForm() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

class WindowContract : public ::testing::Test {
protected:
    void SetUp() override { errorBoxes().clear(); }
    // Handles what the test left in the queue before the next one begins. Locals of the test body
    // are already gone by now, while members of the fixture, such as the form of ListContract,
    // still exist.
    void TearDown() override { Driver::Pump(); }
};

// ---- Closing ------------------------------------------------------------

struct CloseCase {
    const char* name;
    TCloseAction action;
    // Expected of both the native window and the form's own Visible(). Neither this nor minimized
    // is looked at when freed is set, since no form is left to ask.
    bool visible;
    bool minimized;
    bool freed;
};

class CloseAction : public WindowContract, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseAction, TheHandlersActionDecides)
{
    const CloseCase& c = GetParam();
    bool destroyed = false;
    // On the heap because with caFree the form deletes itself; in the other cases the test deletes
    // it at the end.
    auto* form = new WatchedForm(nullptr, &destroyed);
    form->SetBorder(TFormBorderStyle::bsSingle, {true, true, false});
    form->SetClientSize(200, 100);
    form->Show();
    ASSERT_TRUE(Driver::NativeVisible(form));
    int calls = 0;
    form->OnClose = [&](TObject* sender, TCloseAction& action) {
        ++calls;
        EXPECT_EQ(sender, form);
        EXPECT_EQ(action, TCloseAction::caHide);  // what closing does unless the handler says otherwise
        action = c.action;
    };
    // The handler has to run within this call: the count is checked straight after it, with no
    // pumping in between.
    Driver::UserClose(form);
    EXPECT_EQ(calls, 1);
    // A freed form goes only once the loop handles the release closing posted.
    EXPECT_FALSE(destroyed);
    Driver::Pump();
    EXPECT_EQ(destroyed, c.freed);
    // The pointer dangles once the form has gone, so the checks below and the delete must not be
    // reached.
    if (destroyed)
        return;
    EXPECT_EQ(Driver::NativeVisible(form), c.visible);
    EXPECT_EQ(form->Visible(), c.visible);
    EXPECT_EQ(Driver::NativeMinimized(form), c.minimized);
    // With no owner and an action other than caFree, nobody else deletes this form.
    delete form;
    EXPECT_TRUE(destroyed);
}

// The last argument turns each case's name into the test's name suffix. Googletest wants these
// unique and made of letters, digits and underscores, so a new case needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Forms, CloseAction,
                         ::testing::Values(CloseCase{"caNone", TCloseAction::caNone, true, false, false},
                                           CloseCase{"caHide", TCloseAction::caHide, false, false, false},
                                           CloseCase{"caFree", TCloseAction::caFree, false, false, true},
                                           CloseCase{"caMinimize", TCloseAction::caMinimize, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowContract, AFailingCloseHandlerKeepsTheWindowAndShowsWhy)
{
    RecordingForm form;
    form.Show();
    // The exception leaves the handler in the middle of closing. The widget layer has to catch it,
    // leave the window as it was and pass what() on as the text of an error box titled with
    // Application->Title.
    form.OnClose = [](TObject*, TCloseAction&) { throw std::runtime_error("cannot close now"); };
    Driver::UserClose(&form);
    EXPECT_TRUE(Driver::NativeVisible(&form));
    EXPECT_TRUE(form.Visible());
    // Asserted, not just expected, because front() on an empty vector is undefined.
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_EQ(errorBoxes().front(), std::make_pair(Application->Title, std::string("cannot close now")));
}

// ---- Modal show -----------------------------------------------------------

TEST_F(WindowContract, ShowModalKeepsInputFromTheOwnerUntilItCloses)
{
    RecordingForm owner;
    owner.Show();
    bool destroyed = false;
    // Deletes itself through caFree, so the test holds only a bare pointer, which must not be used
    // after destroyed turns true.
    auto* dialog = new WatchedForm(&owner, &destroyed);
    EXPECT_EQ(owner.ComponentCount(), 1);
    dialog->OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
    bool shownMeanwhile = false;
    bool ownerBlockedMeanwhile = false;
    // Starts at the value the check below rejects, as the two flags above do, so a handler that
    // never runs fails the test.
    bool ownerTookInputMeanwhile = true;
    // Runs inside the modal loop: looks, then closes the dialog.
    owner.onMessage = [&](TMessage&) {
        shownMeanwhile = Driver::NativeVisible(dialog);
        ownerBlockedMeanwhile = Driver::NativeBlocksInput(&owner);
        ownerTookInputMeanwhile = FormTakesInput(&owner);
        dialog->Close();
    };
    // Posted before ShowModal because that call returns only after the dialog closes. The message
    // waits in the queue until the modal loop hands it to the owner, which shows that posted
    // messages still reach a window whose input is blocked.
    PostMessage(owner.Handle(), WM_USER + 1, 0, 0);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);  // no result was set
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_TRUE(ownerBlockedMeanwhile);
    EXPECT_FALSE(ownerTookInputMeanwhile);
    EXPECT_FALSE(Driver::NativeBlocksInput(&owner));
    EXPECT_TRUE(FormTakesInput(&owner));
    // Hidden at once, freed when the loop handles the release.
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(Driver::NativeVisible(dialog));
    // A dialog that is closed but not yet freed still counts among its owner's components; the
    // count drops to 0 only with its destruction.
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_TRUE(Driver::WaitUntil([&] { return destroyed; }));
    EXPECT_EQ(owner.ComponentCount(), 0);

    // Declared after owner and so destroyed before it, which lets it leave its owner while that
    // still exists.
    RecordingForm second(&owner);
    // Replaces the earlier handler, which would otherwise call Close on the deleted dialog when
    // the next message comes.
    owner.onMessage = [&](TMessage&) {
        // Set before Close, so that ShowModal returns this value and not the mrCancel seen above
        // for a dialog without a result.
        second.ModalResult = mrOk;
        second.Close();
    };
    PostMessage(owner.Handle(), WM_USER + 1, 0, 0);
    EXPECT_EQ(second.ShowModal(), mrOk);
}

// ---- Posted messages ------------------------------------------------------

// What a screen reader gets for a control: the name it was given, or the
// text it shows; a name taken away gives the text back.
TEST_F(WindowContract, AssistiveTechnologyGetsTheNameOrTheText)
{
    TForm form;
    auto* label = new TLabel(&form);
    label->SetCaption("9e107d9d372bb6826bd81d3542a419d6");
    auto* image = new TImage(&form);
    form.Show();
    Driver::Pump();
    EXPECT_EQ(Driver::AccessibleName(label), "9e107d9d372bb6826bd81d3542a419d6");
    // An image shows no text, so without a given name there is nothing to fall back on and the
    // answer is empty.
    EXPECT_EQ(Driver::AccessibleName(image), "");

    image->SetAccessibleName("совпадает с суммой из буфера обмена");
    label->SetAccessibleName("MD5");
    EXPECT_EQ(Driver::AccessibleName(image), "совпадает с суммой из буфера обмена");
    EXPECT_EQ(Driver::AccessibleName(label), "MD5");
    // A new caption doesn't displace the given name, yet it has to be kept: once the name is taken
    // away below, this text is expected and not the first one.
    label->SetCaption("обработка: 5%");
    EXPECT_EQ(Driver::AccessibleName(label), "MD5");
    label->SetAccessibleName("");
    EXPECT_EQ(Driver::AccessibleName(label), "обработка: 5%");
}

// A clipboard watch tells of each change, the program's own too, on the
// main thread; once it has gone, of none.
TEST_F(WindowContract, AClipboardWatchTellsOfEachChangeWhileItLives)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    int told = 0;
    bool onMainThread = true;
    // Held by pointer so that the watch can be ended in the middle of the test, while the counters
    // it writes to live on.
    auto watch = std::make_unique<TClipboardWatch>([&] {
        ++told;
        // Once false it stays false, so a single report on another thread is enough to fail the
        // check after the loop.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    });
    // The repeated "second" is deliberate: setting the text that is already there counts as a
    // change as well.
    for (const char* text : {"first", "second", "second"}) {
        const int before = told;
        Clipboard().SetAsText(text);
        // Waits for more than before, not for exactly one more, so a toolkit that tells of one
        // change several times passes too.
        EXPECT_TRUE(Driver::WaitUntil([&] { return told > before; })) << text;
    }
    EXPECT_TRUE(onMainThread);
    watch.reset();
    const int atTheEnd = told;
    Clipboard().SetAsText("third");
    // The condition never holds, so this simply runs the loop for its full time limit and gives a
    // late report the chance to show up. The result is always false and is therefore ignored.
    Driver::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(told, atTheEnd);
}

TEST_F(WindowContract, PostedMessagesArriveInOrderAndGoWithTheirWindow)
{
    auto* form = new RecordingForm;
    // Taken here on the main thread; the worker is given only this value and never touches the
    // form.
    const HWND handle = form->Handle();
    ASSERT_NE(handle, HWND(0));
    // From a worker thread, as the hashing worker posts its progress.
    std::thread poster([handle] {
        // Sends the pairs 1 and -1, 2 and -2, 3 and -3, so a lost sign or swapped parameters would
        // show in the checks below.
        for (WPARAM p = 1; p <= 3; ++p)
            PostMessage(handle, WM_USER + 2, p, -LPARAM(p));
    });
    // The join fixes the order: the worker's three messages are queued before the main thread adds
    // its own. Without it the fourth could land anywhere among them.
    poster.join();
    ASSERT_TRUE(PostMessage(handle, WM_USER + 1, 7, 0));
    EXPECT_TRUE(form->received.empty());  // posted, not sent
    // Asserted because the checks below index entries 0 to 3.
    ASSERT_TRUE(Driver::WaitUntil([&] { return form->received.size() == 4; }));
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(form->received[k].Msg, WM_USER + 2u);
        EXPECT_EQ(form->received[k].WParam, WPARAM(k + 1));
        EXPECT_EQ(form->received[k].LParam, -LPARAM(k + 1));
    }
    EXPECT_EQ(form->received[3].Msg, WM_USER + 1u);
    EXPECT_EQ(form->received[3].WParam, WPARAM(7));

    // Messages queued for a window that goes are dropped with it.
    EXPECT_TRUE(PostMessage(handle, WM_USER + 5, 1, 0));
    // Deletes the form while the message is still queued. The pump that follows must not deliver
    // it to the dead object, and a later post to the old handle has to report failure.
    delete form;
    Driver::Pump();
    EXPECT_FALSE(PostMessage(handle, WM_USER + 5, 1, 0));
}

// ---- A list and its window --------------------------------------------------

class ListContract : public WindowContract {
protected:
    RecordingForm form;
    TListView* list = nullptr;
    // What OnSelectItem told, in order: the entry's index, or -1 when no entry came with the
    // report, and whether it was selected or lost its selection.
    std::vector<std::pair<int, bool>> reports;
    int doubleClicks = 0;
    // As the main window's handler does: no focus frame stays on an entry
    // that lost its selection.
    bool takeFocusFrameOnLoss = false;

    void SetUp() override
    {
        WindowContract::SetUp();
        form.SetClientSize(374, 332);
        list = new TListView(&form);
        // Leaves 8 free at the left, right and bottom of the form: 374 - 8 - 358 = 8 and 332 - 44
        // - 280 = 8.
        list->SetBounds(8, 44, 358, 280);
        list->SetColumn("Полезные ссылки", 354);
        // Caption, image index and sub-item are all derived from k, so a mixed-up entry can be
        // told by any of them.
        for (int k = 0; k < 8; ++k)
            list->AddItem("Ссылка " + std::to_string(k), k, {"https://example.org/" + std::to_string(k)});
        // Connected only after the list is filled, so reports starts out with nothing from the
        // filling.
        list->OnSelectItem = [this](TObject* sender, TListItem* item, bool selected) {
            EXPECT_EQ(sender, list);
            reports.emplace_back(item ? item->Index() : -1, selected);
            if (!selected && takeFocusFrameOnLoss)
                list->SetItemFocused(nullptr);
        };
        list->OnDblClick = [this](TObject*) { ++doubleClicks; };
        form.Show();
    }
};

TEST_F(ListContract, EntriesKeepWhatTheyWereGiven)
{
    ASSERT_EQ(list->Count(), 8);
    EXPECT_EQ(list->ColumnCaption(), "Полезные ссылки");
    EXPECT_EQ(list->ColumnWidth(), 354);
    for (int k = 0; k < 8; ++k) {
        const TListItem* item = list->Item(k);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Index(), k);
        EXPECT_EQ(item->Caption(), "Ссылка " + std::to_string(k));
        EXPECT_EQ(item->ImageIndex(), k);
        EXPECT_EQ(item->SubItems(), std::vector<std::string>{"https://example.org/" + std::to_string(k)});
    }
    // An index just outside either end gives null. The selection test leans on this when it
    // compares Selected() with Item(-1).
    EXPECT_EQ(list->Item(-1), nullptr);
    EXPECT_EQ(list->Item(8), nullptr);
}

struct SelectStep {
    int index;  // SetItemIndex's argument
    // Expected from this step alone, in this order.
    std::vector<std::pair<int, bool>> reports;
    int itemIndex;
};

TEST_F(ListContract, SelectionChangesAreReportedLossesFirst)
{
    // The steps run on one list, each starting where the previous one ended. Going from 2 to 5
    // reports the loss of 2 and then the gain of 5; choosing 5 again reports nothing; 99, past the
    // eight entries and with nothing selected, reports nothing and leaves -1.
    const SelectStep steps[] = {
        {2, {{2, true}}, 2},
        {5, {{2, false}, {5, true}}, 5},
        {5, {}, 5},
        {-1, {{5, false}}, -1},
        {-1, {}, -1},
        {99, {}, -1},
    };
    for (const SelectStep& step : steps) {
        reports.clear();
        list->SetItemIndex(step.index);
        EXPECT_EQ(reports, step.reports) << "SetItemIndex(" << step.index << ")";
        EXPECT_EQ(list->ItemIndex(), step.itemIndex) << "SetItemIndex(" << step.index << ")";
        // With nothing selected itemIndex is -1, Item(-1) is null, and so Selected() has to be
        // null as well.
        EXPECT_EQ(list->Selected(), list->Item(step.itemIndex));
    }
}

TEST_F(ListContract, TheFocusFrameCanBeTakenAwayAndGiven)
{
    // Selecting an entry also gives it the focus frame. From here on the two part ways: taking the
    // frame away or moving it to entry 4 leaves the selection on 3.
    list->SetItemIndex(3);
    ASSERT_NE(list->ItemFocused(), nullptr);
    EXPECT_EQ(list->ItemFocused()->Index(), 3);
    list->SetItemFocused(nullptr);
    EXPECT_EQ(list->ItemFocused(), nullptr);
    EXPECT_EQ(list->ItemIndex(), 3);
    list->SetItemFocused(list->Item(4));
    EXPECT_EQ(list->ItemFocused(), list->Item(4));
    EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(ListContract, ClicksSelectAndTheEntryClickedLastHoldsTheFocus)
{
    // Makes the second click the interesting one: the loss of 2 is reported first and the handler
    // clears the frame, so the list has to put the frame on 5 after that report, or it would end
    // up on no entry.
    takeFocusFrameOnLoss = true;
    list->SetFocus();
    Driver::ClickRow(list, 2);
    Driver::ClickRow(list, 5);
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}, {5, true}}));
    EXPECT_EQ(list->ItemIndex(), 5);
    // Although the handler took the frame away from the entry that lost it.
    EXPECT_EQ(list->ItemFocused(), list->Item(5));
    // Two single clicks on different rows must not add up to a double click.
    EXPECT_EQ(doubleClicks, 0);
    Driver::DoubleClickRow(list, 5);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(list->ItemIndex(), 5);
}

TEST_F(ListContract, HoveringMarksTheHotEntryAndSelectsNothing)
{
    Driver::HoverRow(list, 6);
    // Waits because the toolkit may mark the hot entry only once its loop has run.
    EXPECT_TRUE(Driver::WaitUntil([&] { return list->HotItem() == list->Item(6); }));
    Driver::HoverRow(list, 1);
    EXPECT_TRUE(Driver::WaitUntil([&] { return list->HotItem() == list->Item(1); }));
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ListContract, AClickBelowTheEntriesSelectsNone)
{
    list->SetFocus();
    list->SetItemIndex(2);
    // Drops the report of entry 2 being selected, so that only the loss caused by the click
    // remains to be compared.
    reports.clear();
    Driver::ClickBelowRows(list);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{2, false}}));
}

// ---- Key preview -----------------------------------------------------------

struct KeyPreviewCase {
    const char* name;
    bool preview;
    TKey key;
    // When set, the form's handler changes the key to vkNone, which is how a handler says it has
    // used the key; listTakes does the same for the list.
    bool formTakes;
    bool listTakes;
    std::vector<std::string> seen;  // who saw the key, in order
};

class KeyPreview : public ListContract, public ::testing::WithParamInterface<KeyPreviewCase> {};

TEST_P(KeyPreview, TheFormSeesKeysFirstOnlyWithPreview)
{
    const KeyPreviewCase& c = GetParam();
    std::vector<std::string> order;
    form.KeyPreview = c.preview;
    // Connected in every case, preview or not, so that a form asked when it shouldn't be leaves a
    // trace in order.
    form.OnKeyDown = [&](TObject* sender, TKey& key, TShiftState) {
        EXPECT_EQ(sender, &form);
        order.push_back("form");
        if (c.formTakes)
            key = vkNone;
    };
    list->OnKeyDown = [&](TObject* sender, TKey& key, TShiftState) {
        EXPECT_EQ(sender, list);
        order.push_back("list");
        if (c.listTakes)
            key = vkNone;
    };
    list->SetFocus();
    // The focus may arrive only after the loop has run, and the key press is meant for a list that
    // already has it.
    ASSERT_TRUE(Driver::WaitUntil([&] { return Driver::HasFocus(list); }));
    Driver::PressKey(list, c.key);
    // A copy, since the expected order can grow by one. NoPreviewListLeavesIt expects "list"
    // alone, or "list" then "form" on a toolkit that passes unused keys to the parent;
    // NoPreviewListTakes stays at "list" on both.
    std::vector<std::string> seen = c.seen;
    // Left alone by the list, without preview: where the toolkit hands it on.
    if (!c.preview && !c.listTakes && Driver::TraitsOf().listPassesUnusedKeysUp)
        seen.push_back("form");
    EXPECT_EQ(order, seen);
}

constexpr TKey vkF5 = 0x74;

INSTANTIATE_TEST_SUITE_P(
    Forms, KeyPreview,
    ::testing::Values(KeyPreviewCase{"PreviewFormTakes", true, vkEscape, true, false, {"form"}},
                      // Left alone by both: the form is not asked again on the key's way up.
                      KeyPreviewCase{"PreviewNobodyTakes", true, vkF5, false, false, {"form", "list"}},
                      KeyPreviewCase{"PreviewListTakes", true, vkF5, false, true, {"form", "list"}},
                      KeyPreviewCase{"NoPreviewListLeavesIt", false, vkF5, true, false, {"list"}},
                      KeyPreviewCase{"NoPreviewListTakes", false, vkF5, true, true, {"list"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The pin at the header's end ---------------------------------------------

class HeaderPin : public ListContract, public ::testing::WithParamInterface<int> {};

// Square, as tall as the header row, HeaderPinMargin short of the row's right
// end, and following the list when it changes size.
TEST_P(HeaderPin, KeepsItsMarginFromTheHeadersEnd)
{
    // Pinned before the list gets its tested size, so the checks cover the pin following the list
    // and not just its first placing.
    auto* pin = new TSpeedButton(&form);
    PinToHeaderEnd(pin, list);
    list->SetBounds(8, 44, GetParam(), 200);
    const Driver::Rect row = Driver::HeaderRow(list);
    // A header row without height would let an empty pin pass the checks for being square and as
    // tall as the row.
    ASSERT_GT(row.height, 0);
    // The pin may be moved only when the loop runs, so wait for it before measuring the rest.
    ASSERT_TRUE(Driver::WaitUntil([&] { return Driver::Geometry(pin).top == row.top; }));
    const Driver::Rect placed = Driver::Geometry(pin);
    // Measured from the list's inner right edge, not the column's end: at widths of 200 and 120
    // the 354 wide column reaches beyond the list.
    EXPECT_EQ(placed.right(), Driver::InnerRight(list) - HeaderPinMargin);
    EXPECT_EQ(placed.height, row.height);
    EXPECT_EQ(placed.width, placed.height);
}

// Widths of the list. 358 is the one from SetUp, so there only the height changes, from 280 to
// 200; the other two narrow the list as well.
INSTANTIATE_TEST_SUITE_P(Lists, HeaderPin, ::testing::Values(358, 200, 120));

// ---- A panel ----------------------------------------------------------------

class PanelContract : public WindowContract {
protected:
    static constexpr TColor Colour{217, 217, 234};
    RecordingForm form;
    TPanel* panel = nullptr;
    // One entry for each press, such as "left@20,30"; a leading "?" marks a report whose sender
    // wasn't the panel.
    std::vector<std::string> presses;

    void SetUp() override
    {
        WindowContract::SetUp();
        form.SetClientSize(200, 120);
        panel = new TPanel(&form);
        panel->SetBounds(10, 10, 160, 90);
        panel->SetColor(Colour);
        panel->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState, int x, int y) {
            const char* name = button == TMouseButton::mbLeft    ? "left"
                               : button == TMouseButton::mbRight ? "right"
                                                                 : "middle";
            presses.push_back(std::string(sender == panel ? "" : "?") + name + "@" + std::to_string(x) + ","
                              + std::to_string(y));
        };
        form.Show();
    }

    // The sum of the three channels, so Colour gives 217 + 217 + 234 = 668. No pixel gives -1,
    // which is below even black at 0.
    static int brightness(const std::optional<TColor>& c) { return c ? c->R + c->G + c->B : -1; }
};

TEST_F(PanelContract, PressesOfEachButtonReachItsHandlerAtTheirPlace)
{
    // Places are counted from the panel's own corner: although the panel sits at 10,10 in the
    // form, a press at 20,30 must be reported as 20,30.
    const std::pair<TMouseButton, TPoint> steps[] = {
        {TMouseButton::mbLeft, {20, 30}}, {TMouseButton::mbRight, {150, 80}}, {TMouseButton::mbMiddle, {5, 6}}};
    for (const auto& [button, at] : steps) {
        Driver::PressAt(panel, at.X, at.Y, button);
        // Ends each press before the next begins, so that no button is still held when another
        // goes down.
        Driver::ReleaseAt(panel, at.X, at.Y, button);
    }
    EXPECT_EQ(presses, (std::vector<std::string>{"left@20,30", "right@150,80", "middle@5,6"}));
}

TEST_F(PanelContract, PaintsItsColourAndTheEdgeItAsksFor)
{
    struct EdgeCase {
        TPanelBevel bevel;
        bool lightTopLeft;  // for the lowered edge, dark there
    };
    for (const EdgeCase c : {EdgeCase{TPanelBevel::bvRaised, true}, EdgeCase{TPanelBevel::bvLowered, false}}) {
        panel->SetBevelOuter(c.bevel);
        const Driver::Pixels drawn = Driver::Grab(panel);
        ASSERT_EQ(drawn.width, 160);
        ASSERT_EQ(drawn.height, 90);
        // One pixel of edge, then the panel's colour.
        EXPECT_EQ(drawn.At(80, 45), Colour);
        // This point and 158,88 lie one pixel in from opposite corners of the 160 by 90 panel,
        // whose last pixel is 159,89. Both having the plain colour shows the edge is no thicker
        // than one pixel.
        EXPECT_EQ(drawn.At(1, 1), Colour);
        EXPECT_EQ(drawn.At(158, 88), Colour);
        const std::optional<TColor> topLeft = drawn.At(0, 45);
        const std::optional<TColor> bottomRight = drawn.At(159, 45);
        // Both must hold a pixel before they are dereferenced below.
        ASSERT_TRUE(topLeft && bottomRight);
        EXPECT_NE(*topLeft, Colour);
        EXPECT_NE(*bottomRight, Colour);
        // The top has to match the left side, and the bottom the right, so the edge consists of
        // two tones and looks lit from one corner.
        EXPECT_EQ(drawn.At(80, 0), topLeft);
        EXPECT_EQ(drawn.At(80, 89), bottomRight);
        EXPECT_EQ(brightness(topLeft) > brightness(bottomRight), c.lightTopLeft);
    }
    panel->SetBevelOuter(TPanelBevel::bvNone);
    const Driver::Pixels plain = Driver::Grab(panel);
    // Without a bevel the colour reaches the very border: a corner, the right side, the bottom
    // and, for comparison, the middle.
    for (const TPoint at : {TPoint{0, 0}, TPoint{159, 45}, TPoint{80, 89}, TPoint{80, 45}})
        EXPECT_EQ(plain.At(at.X, at.Y), Colour) << at.X << "," << at.Y;
}

// ---- Files dropped on a window ----------------------------------------------

struct DropCase {
    const char* name;
    // Filled in the order files, web addresses, plain text; an empty part isn't carried by the
    // drag.
    Driver::DragData data;
    bool formTakes;  // OnDragFiles's answer
    // What the drag's source allows. The answer has to be one of these or daNone.
    TDropActions offered;
    TDropActions answer;  // to each step of the drag
};

class FormDrop : public WindowContract, public ::testing::WithParamInterface<DropCase> {};

TEST_P(FormDrop, TheFormIsAskedAndTheAnswerFollowsTheRules)
{
    const DropCase& c = GetParam();
    // A toolkit that can't put both kinds into one drag can't play this case, so it is skipped
    // there and not failed.
    if (!c.data.files.empty() && !c.data.webAddresses.empty() && !Driver::TraitsOf().mixedDragData)
        GTEST_SKIP() << "no drag here carries files and web addresses together";
    RecordingForm form;
    std::vector<std::vector<std::string>> asked;
    std::vector<std::vector<std::string>> dropped;
    form.OnDragFiles = [&](TObject* sender, const std::vector<std::string>& paths) {
        EXPECT_EQ(sender, &form);
        asked.push_back(paths);
        return c.formTakes;
    };
    form.OnDropFiles = [&](TObject*, const std::vector<std::string>& paths) { dropped.push_back(paths); };
    EXPECT_FALSE(form.AcceptFiles());
    EXPECT_FALSE(Driver::NativeAcceptsDrops(&form));
    form.SetAcceptFiles(true);
    EXPECT_TRUE(form.AcceptFiles());
    EXPECT_TRUE(Driver::NativeAcceptsDrops(&form));
    form.Show();

    const Driver::DropAnswers answers = Driver::DragAndDrop(&form, c.data, c.offered);
    // In these cases the answer is the same at all three steps of the drag; the test with the
    // changing answer comes further down.
    EXPECT_EQ(answers, (Driver::DropAnswers{c.answer, c.answer, c.answer}));
    // Asked on entering, moving and dropping, while the desktop tells; never
    // for a drag of anything but files, nor for one offered only to move.
    const bool files = !c.data.files.empty() && c.data.webAddresses.empty();
    std::size_t times = 0;
    // OneFileTaken is asked 3 times. OneFileRefused is asked once, or 3 times where the toolkit
    // goes on reporting steps after a refusal. OfferedOnlyToMove and drags with a web address or
    // text stay at 0.
    if (files && c.offered != daMove)
        times = c.formTakes || Driver::TraitsOf().dragStepsAfterARefusal ? 3 : 1;
    EXPECT_EQ(asked.size(), times);
    for (const auto& paths : asked)
        EXPECT_EQ(paths, c.data.files);
    if (c.answer != daNone) {
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped.front(), c.data.files);
    } else {
        EXPECT_TRUE(dropped.empty());
    }

    // Accepting can be taken back on a window that is already shown. The same drag then gets the
    // default answers, and the form's handler isn't asked at all.
    form.SetAcceptFiles(false);
    EXPECT_FALSE(form.AcceptFiles());
    EXPECT_FALSE(Driver::NativeAcceptsDrops(&form));
    asked.clear();
    EXPECT_EQ(Driver::DragAndDrop(&form, c.data, c.offered), Driver::DropAnswers{});
    EXPECT_TRUE(asked.empty());
}

constexpr TDropActions AnyAction = daCopy | daMove | daLink;

// Googletest evaluates this list inside InitGoogleTest, which main calls before it creates the
// TApplication, so nothing in here may need the application object.
std::vector<DropCase> dropCases()
{
    // The paths come through whole, beyond Windows-1251 too.
    const std::string file = Driver::LocalPath("папка/файл ✓ 🦊.bin");
    const std::string second = Driver::LocalPath("b.bin");
    const std::string web = "https://www.rfc-editor.org/rfc/rfc1321";
    return {
        {"OneFileTaken", {{file}, {}, {}}, true, AnyAction, daCopy},
        {"OneFileRefused", {{file}, {}, {}}, false, AnyAction, daNone},
        // Which lists to take is the form's choice.
        {"TwoFilesTaken", {{file, second}, {}, {}}, true, AnyAction, daCopy},
        {"AWebAddress", {{}, {web}, {}}, true, AnyAction, daNone},
        {"AFileAndAWebAddress", {{file}, {web}, {}}, true, AnyAction, daNone},
        {"JustText", {{}, {}, "just text"}, true, AnyAction, daNone},
        // A link where no copy is offered; never a move, which would tell
        // the source to delete what the window only reads.
        {"OfferedAsALink", {{file}, {}, {}}, true, daLink, daLink},
        {"OfferedOnlyToMove", {{file}, {}, {}}, true, daMove, daNone},
    };
}

INSTANTIATE_TEST_SUITE_P(Forms, FormDrop, ::testing::ValuesIn(dropCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowContract, ADropIsTakenOnlyIfTheFormStillTakesItThen)
{
    RecordingForm form;
    int asked = 0;
    int dropped = 0;
    // Taken while the drag moves, refused when the drop comes (the file went).
    form.OnDragFiles = [&](TObject*, const std::vector<std::string>&) { return ++asked < 3; };
    form.OnDropFiles = [&](TObject*, const std::vector<std::string>&) { ++dropped; };
    form.SetAcceptFiles(true);
    form.Show();
    const Driver::DropAnswers answers = Driver::DragAndDrop(&form, {{Driver::LocalPath("a.bin")}, {}, {}}, daCopy);
    EXPECT_EQ(answers, (Driver::DropAnswers{daCopy, daCopy, daNone}));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(dropped, 0);
}

TEST_F(WindowContract, NoDropIsTakenBehindAModalWindow)
{
    RecordingForm form;
    int asked = 0;
    // Counts the call and accepts each time, so a refusal in this test can't come from the form.
    form.OnDragFiles = [&](TObject*, const std::vector<std::string>&) { return ++asked > 0; };
    form.SetAcceptFiles(true);
    form.Show();
    const Driver::DragData data{{Driver::LocalPath("a.bin")}, {}, {}};
    {
        // Lives until the end of this block, and the modal state ends with it. It has to be kept
        // in a variable, or the window would be gone before the drag starts.
        const auto modal = Driver::ShowToolkitModal(&form);
        ASSERT_TRUE(Driver::WaitUntil([&] { return Driver::NativeBlocksInput(&form); }));
        EXPECT_EQ(Driver::DragAndDrop(&form, data, daCopy), Driver::DropAnswers{});
        EXPECT_EQ(asked, 0);
    }
    ASSERT_TRUE(Driver::WaitUntil([&] { return !Driver::NativeBlocksInput(&form); }));
    // The same drag is taken once input is free again, which shows that the modal window alone
    // stood in its way.
    EXPECT_EQ(Driver::DragAndDrop(&form, data, daCopy), (Driver::DropAnswers{daCopy, daCopy, daCopy}));
}

// ---- The program's end ------------------------------------------------------
// Last of all: a toolkit may end every loop that starts after its program's
// loop has ended (Qt does, until the next Run), as a program that ends needs.
class ProgramEnd : public WindowContract {};

TEST_F(ProgramEnd, ClosingTheMainFormEndsRunAndOnlyThen)
{
    Application->Initialize();
    TForm* first = nullptr;
    TForm* second = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(second);
    // The form created first becomes the main form, and the rest of the test depends on that
    // order.
    ASSERT_EQ(Application->MainForm(), first);
    // From inside the loop: the other form's close leaves it running, the
    // main form's ends it.
    int steps = 0;
    // A window of its own, so that the steps don't rely on either form being alive or visible.
    // WParam 1 closes the second form, any other value the main one.
    const HWND stepper = AllocateHWnd([&](TMessage& message) {
        ++steps;
        Driver::UserClose(message.WParam == 1 ? second : first);
    });
    second->Show();
    // Both steps are queued before Run, which doesn't return until the main form has closed.
    ASSERT_TRUE(PostMessage(stepper, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessage(stepper, WM_USER, 2, 0));
    Application->Run();
    // Two steps mean that the loop was still running after the second form closed; had that close
    // ended it, the count would be 1.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(Driver::NativeVisible(first));
    EXPECT_FALSE(Driver::NativeVisible(second));
    // Removed before the forms, because its handler refers to both of them.
    DeallocateHWnd(stepper);
    delete second;
    delete first;
    // Deleting the main form must also clear the application's pointer to it, or it would be left
    // dangling.
    EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Created after InitGoogleTest, which removes its own flags from argc and argv, so the
    // application sees only the remaining arguments. It must exist before the tests run, since
    // they use the global Application.
    TApplication application(argc, argv);
    // The test of the failing close handler compares the caption of the error box with this title.
    Application->Title = "Test title";
    // Records errors where the tests can compare them. The lambda captures nothing and reaches the
    // list through errorBoxes().
    TApplication::SetErrorBoxHook([](const std::string& caption, const std::string& text) {
        errorBoxes().emplace_back(caption, text);
    });
    // Kept in a variable so that the hook can be taken off while the application still exists,
    // before the result is returned.
    const int result = RUN_ALL_TESTS();
    TApplication::SetErrorBoxHook(nullptr);
    return result;
}
