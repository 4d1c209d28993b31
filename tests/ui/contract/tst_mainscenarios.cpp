// The main window's behaviour, the same over every toolkit: a stop in the
// middle of a job, and each key acting as its command in each of the
// window's states, or doing nothing. Keys are delivered as the desktop
// delivers them (WindowDriver.h); the open dialog answers through the
// layer's seam.

#include "Application.h"
#include "Clipboard.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "ReferenceMd5.h"
#include "SpeedButton.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "Messages.h"
#include "main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string Idle = "Открыть";
const std::string Busy = "Стоп";
constexpr UINT ProgressMessage = WM_USER + 2;  // as the worker posts it

// The main window, with the label's caption noted after each progress report
// it handled.
class SpiedMainForm final : public TMainForm {
public:
    std::vector<std::string> afterReports;

protected:
    void WndProc(TMessage& message) override
    {
        TMainForm::WndProc(message);
        if (message.Msg == ProgressMessage)
            afterReports.push_back(MdLabel->Caption());
    }
};

class MainScenario : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<SpiedMainForm> form;
    int dialogs = 0;
    std::string answer;
    int threadsAtStart = 0;

    void SetUp() override
    {
        threadsAtStart = UnnamedThreadCount();
        TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> {
            ++dialogs;
            return answer;
        });
        form = std::make_unique<SpiedMainForm>();
        form->Show();
        ASSERT_TRUE(Driver::WaitUntil([this] { return Driver::NativeVisible(form.get()); }));
    }
    void TearDown() override
    {
        TOpenDialog::SetAnswerBytesHook(nullptr);
        form.reset();
        Driver::Pump();
        // A window that goes lets its worker go without waiting for it; the
        // next test starts once that worker has ended.
        UnnamedThreadCountAwaiting(threadsAtStart);
    }

    // The job is over once the digest shows and the clipboard's check, which
    // the window does not wait for, has its answer.
    bool finished()
    {
        return Driver::WaitUntil([this] { return !form->Busy() && form->MdLabel->Tag == 1 && !form->CheckingClipboard(); },
                                 60000);
    }
    std::string makeFile(const std::string& name, const std::string& bytes) { return WriteFile(dir.FilePath(name), bytes); }
    // Large enough to be still hashing at the next step; sparse where the
    // file system allows.
    std::string makeBigFile()
    {
        const std::string path = WriteFile(dir.FilePath("big.bin"), "");
        std::filesystem::resize_file(FsPath(path), 512ull * 1024 * 1024);
        return path;
    }
};

TEST_F(MainScenario, AStopMidJobLeavesAnEmptyLabelAndTheWindowReady)
{
    answer = makeBigFile();
    const int threadsBefore = UnnamedThreadCount();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return form->MdLabel->Caption().rfind("обработка: ", 0) == 0; }));
    ASSERT_TRUE(form->Busy());
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    // A report as the worker posts it shows as it comes.
    ASSERT_TRUE(PostMessage(form->Handle(), ProgressMessage, 42, 0));
    ASSERT_TRUE(Driver::WaitUntil([this] {
        return std::find(form->afterReports.begin(), form->afterReports.end(), "обработка: 42%")
               != form->afterReports.end();
    }));

    form->StartBt->Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(form->MdLabel->Caption(), "");
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->MdLabel->ShownHint(), "");
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    EXPECT_EQ(form->MdLabel->Cursor(), crDefault);
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->HashThread(), nullptr);
    EXPECT_TRUE(form->FileDat()->MD5Str.empty());
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);

    // Reports still queued from the stopped worker change nothing, nor does
    // one that arrives later still.
    const std::size_t atStop = form->afterReports.size();
    ASSERT_TRUE(PostMessage(form->Handle(), ProgressMessage, 42, 0));
    EXPECT_TRUE(Driver::WaitUntil([&] { return form->afterReports.size() > atStop; }));
    Driver::Settle();
    for (std::size_t k = atStop; k < form->afterReports.size(); ++k)
        EXPECT_EQ(form->afterReports[k], "") << "report " << k;
    EXPECT_EQ(form->MdLabel->Caption(), "");
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->StartBt->Caption(), Idle);

    // The window is ready for the next job.
    const std::string bytes(70000, 's');
    answer = makeFile("after-stop.bin", bytes);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
}

enum class KeyState { idle, busy, copyable, copied, selected, failed };
enum class KeyEffect { nothing, opens, stops, copies };

struct KeyCase {
    const char* name;
    KeyState state;
    TKey key;
    TShiftState shift;
    KeyEffect effect;
};

class Keys : public MainScenario, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, ActAsTheirCommands)
{
    const KeyCase& c = GetParam();
    const std::string small(5000, 'q');
    const std::string next(3000, 'n');
    switch (c.state) {
    case KeyState::busy:
        answer = makeBigFile();
        form->StartBt->Click();
        ASSERT_TRUE(Driver::WaitUntil([this] { return form->MdLabel->Caption().rfind("обработка: ", 0) == 0; }));
        ASSERT_TRUE(form->Busy());
        break;
    case KeyState::copyable:
    case KeyState::copied:
        answer = makeFile("small.bin", small);
        form->StartBt->Click();
        ASSERT_TRUE(finished());
        ASSERT_EQ(form->MdLabel->Caption(), ReferenceMd5(small));
        if (c.state == KeyState::copied) {
            form->MdLabelDblClick(form->MdLabel);
            ASSERT_EQ(form->MdLabel->Tag, 2);
        }
        break;
    case KeyState::selected:
        form->ProdList->SetItemIndex(2);
        break;
    case KeyState::failed:
        form->ProdList->SetItemIndex(2);
        answer = dir.FilePath("missing.bin");
        form->StartBt->Click();
        ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy() && form->StartBt->Caption() == Idle; }, 30000));
        ASSERT_EQ(form->MdLabel->Caption(), "файл не найден");
        break;
    case KeyState::idle:
        break;
    }
    Clipboard().SetAsText("left from before");
    const int dialogsBefore = dialogs;
    const int tagBefore = form->MdLabel->Tag;
    const std::string captionBefore = form->MdLabel->Caption();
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
        EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(next));
        break;
    case KeyEffect::stops:
        EXPECT_EQ(dialogs, dialogsBefore);
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->StartBt->Caption(), Idle);
        EXPECT_EQ(form->MdLabel->Caption(), "");
        EXPECT_EQ(form->MdLabel->Tag, 0);
        break;
    case KeyEffect::copies:
        EXPECT_EQ(dialogs, dialogsBefore);
        EXPECT_EQ(Clipboard().AsText(), captionBefore);
        EXPECT_EQ(form->MdLabel->Tag, 2);
        EXPECT_EQ(form->MdLabel->FontColor(), clPurple);
        break;
    case KeyEffect::nothing:
        EXPECT_EQ(dialogs, dialogsBefore);
        EXPECT_EQ(Clipboard().AsText(), "left from before");
        EXPECT_EQ(form->MdLabel->Tag, tagBefore);
        EXPECT_EQ(form->Busy(), c.state == KeyState::busy);
        if (c.state != KeyState::busy) {
            EXPECT_EQ(form->MdLabel->Caption(), captionBefore);
        }
        EXPECT_EQ(form->StartBt->Caption(), c.state == KeyState::busy ? Busy : Idle);
        break;
    }
    if (form->Busy())
        form->StartBt->Click();
}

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

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    Application->Title = "Talvane Team";
    // An error box would wait for a person; its text fails the test instead.
    TApplication::SetErrorBoxHook([](const std::string& caption, const std::string& text) {
        ADD_FAILURE() << "error box: " << caption << ": " << text;
    });
    const int result = RUN_ALL_TESTS();
    TApplication::SetErrorBoxHook(nullptr);
    return result;
}
