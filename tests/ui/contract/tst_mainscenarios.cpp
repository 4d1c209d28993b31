// The main window's behaviour, the same over every toolkit: the window as
// it opens, whole jobs and the label's states, the line of the read's speed
// above it, a stop in the middle of a job, closing the window while a job
// runs, jobs that fail, files dropped on it, the command line, the check
// against a digest on the clipboard and its mark, the links opened by a
// double-click or Enter, and each key acting as its command in each of the
// window's states, or doing nothing; and the About window, alone and as the
// main window's command. Keys and clicks are delivered as the desktop
// delivers them (WindowDriver.h); the open dialog, the desktop's opening of
// an address and its move of a window answer through the layer's seams.

#include "Application.h"
#include "Clipboard.h"
#include "ExtCtrls.h"
#include "HeaderPin.h"
#include "ImageList.h"
#include "Label.h"
#include "ListView.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "ReferenceMd5.h"
#include "Shell.h"
#include "StdErrCapture.h"
#include "SpeedButton.h"
#include "TestFiles.h"
#include "Unreadable.h"
#include "WindowDriver.h"
#include "MD5ThUnit.h"
#include "Messages.h"
#include "SystemMove.h"
#include "about.h"
#include "main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <tuple>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string Idle = "Открыть";
const std::string Busy = "Стоп";
constexpr UINT ProgressMessage = WM_USER + 2;  // as the worker posts it
// Text that is not a digest: a failed job's reason, the read's speed.
constexpr TColor Muted{96, 96, 112};
// How fast a read goes and how long it has left, as the window says it.
const std::regex SpeedText("[1-9][0-9]* (Б|КБ|МБ)/с, осталось [1-9][0-9]? (с|мин)( [1-9][0-9]? с)?");

// The main window, with the label's caption, and its hint beside the line
// above it, noted after each progress report it handled.
class SpiedMainForm final : public TMainForm {
public:
    std::vector<std::string> afterReports;
    struct Speed {
        std::string hint;
        std::string line;
    };
    std::vector<Speed> speedAfterReports;

protected:
    void WndProc(TMessage& message) override
    {
        TMainForm::WndProc(message);
        if (message.Msg == ProgressMessage) {
            afterReports.push_back(MdLabel->Caption());
            speedAfterReports.push_back({MdLabel->Hint(), SpeedLabel->Caption()});
        }
    }
};

// The line above the label says the text, natively as the toolkit shows it
// and to a screen reader, muted; or, empty, shows nothing.
void ExpectSpeedLine(TMainForm& form, const std::string& text)
{
    EXPECT_EQ(form.SpeedLabel->Caption(), text);
    EXPECT_EQ(Driver::AccessibleName(form.SpeedLabel), text);
    EXPECT_EQ(form.SpeedLabel->FontColor(), Muted);
    if (text.empty())
        EXPECT_EQ(Driver::PixelsNear(form.SpeedLabel, Muted), 0);
    else
        EXPECT_GT(Driver::PixelsNear(form.SpeedLabel, Muted), 0);
}

class MainScenario : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<SpiedMainForm> form;
    int dialogs = 0;
    std::string answer;
    int threadsAtStart = 0;

    void SetUp() override
    {
        threadsAtStart = UnnamedThreadCountAtRest();
        TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> {
            ++dialogs;
            return answer;
        });
        // No digest left on the clipboard by an earlier scenario: a job
        // would compute its kind besides MD5, on threads of its own.
        Clipboard().SetAsText("no digest");
        form = std::make_unique<SpiedMainForm>();
        form->Show();
        ASSERT_TRUE(Driver::WaitUntil([this] { return Driver::NativeVisible(form.get()); }));
        // The window's first look at the clipboard is over, its thread gone.
        ASSERT_TRUE(Driver::WaitUntil([this] { return !form->ReadingClipboardChange(); }));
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
    // Puts the text on the clipboard and waits until the window has been
    // told (the desktop may tell it later) and has read it.
    bool copied(const std::string& text)
    {
        const int seen = form->ClipboardChangesSeen();
        Clipboard().SetAsText(text);
        return Driver::WaitUntil(
            [this, seen] { return form->ClipboardChangesSeen() > seen && !form->ReadingClipboardChange(); });
    }
    // Large enough to be still hashing at the next step; sparse where the
    // file system allows.
    std::string makeBigFile()
    {
        const std::string path = WriteFile(dir.FilePath("big.bin"), "");
        std::filesystem::resize_file(FsPath(path), 512ull * 1024 * 1024);
        return path;
    }
    // Four gigabytes, sparse, for a read beside the digest that a stop
    // comes well before; a worker that has just ended may still hold the
    // file for a moment.
    bool grown(const std::string& path)
    {
        return Driver::WaitUntil([&] {
            std::error_code held;
            std::filesystem::resize_file(FsPath(path), 4ull << 30, held);
            return !held;
        });
    }
};

class MidJobStop : public MainScenario, public ::testing::WithParamInterface<const char*> {};

// By the button or by Escape.
TEST_P(MidJobStop, LeavesAnEmptyLabelAndTheWindowReady)
{
    answer = makeBigFile();
    const int threadsBefore = UnnamedThreadCountAtRest();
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
    // Pointing at it tells how fast it goes and how long it has left.
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->MdLabel->Hint().empty(); }));
    const std::string speed = form->MdLabel->Hint();
    EXPECT_TRUE(std::regex_match(speed, std::regex("[1-9][0-9]* (Б|КБ|МБ)/с, осталось [1-9][0-9]? с"))) << speed;
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), speed);
    EXPECT_EQ(form->MdLabel->Caption().rfind("обработка: ", 0), 0u);
    // The line above the label says the same for everyone to see, after
    // every report, and has no hint of its own.
    ExpectSpeedLine(*form, speed);
    EXPECT_EQ(Driver::NativeHint(form->SpeedLabel), "");
    ASSERT_FALSE(form->speedAfterReports.empty());
    for (const SpiedMainForm::Speed& after : form->speedAfterReports)
        EXPECT_EQ(after.line, after.hint);
    // So does the taskbar button, where the desktop has one.
    EXPECT_EQ(form->TaskbarProgressState(), TTaskbarProgress::tbpNormal);
    EXPECT_EQ("обработка: " + std::to_string(form->TaskbarProgressPercent()) + "%", form->MdLabel->Caption());

    if (std::string(GetParam()) == "Button")
        form->StartBt->Click();
    else
        Driver::PressKey(form->ProdList, vkEscape);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(form->MdLabel->Caption(), "");
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->MdLabel->ShownHint(), "");
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    EXPECT_EQ(form->MdLabel->Cursor(), crDefault);
    EXPECT_FALSE(Driver::NativeHandCursor(form->MdLabel));
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->HashThread(), nullptr);
    EXPECT_TRUE(form->FileDat()->MD5Str.empty());
    EXPECT_EQ(form->TaskbarProgressState(), TTaskbarProgress::tbpNone);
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
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->StartBt->Caption(), Idle);

    // The window is ready for the next job.
    const std::string bytes(70000, 's');
    answer = makeFile("after-stop.bin", bytes);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
}

INSTANTIATE_TEST_SUITE_P(MainWindow, MidJobStop, ::testing::Values("Button", "Escape"),
                         [](const auto& info) { return std::string(info.param); });

// A job that fails part-way, once the line has said its speed: the file is
// cut short under the reader.
TEST_F(MainScenario, AJobThatFailsPartWayLeavesNoSpeedLine)
{
    answer = makeBigFile();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->SpeedLabel->Caption().empty(); }));
    ASSERT_TRUE(form->Busy());
    std::error_code refused;
    std::filesystem::resize_file(FsPath(answer), 1024 * 1024, refused);
    if (refused) {
        form->StartBt->Click();
        GTEST_SKIP() << "this system lets no one change a file while it is read: " << refused.message();
    }
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy(); }, 60000));
    EXPECT_EQ(form->MdLabel->Caption(), "файл изменился во время чтения");
    EXPECT_EQ(form->MdLabel->FontColor(), Muted);
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
}

// ---- The window as it opens -----------------------------------------------------

TEST_F(MainScenario, TheWindowOpensAsDesignedAndReady)
{
    EXPECT_EQ(form->Caption(), "Quorvel");
    EXPECT_EQ(form->ClientWidth(), 374);
    EXPECT_EQ(form->ClientHeight(), 332);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_EQ(form->Color(), (TColor{217, 217, 234}));

    // Each component is found by its field's name.
    const std::vector<std::pair<std::string, TComponent*>> fields = {
        {"MdLabel", form->MdLabel},   {"StartBt", form->StartBt},     {"ProdList", form->ProdList},
        {"OpenDialog", form->OpenDialog}, {"ImageList", form->ImageList}, {"AboutBt", form->AboutBt},
        {"DigestMark", form->DigestMark}, {"SpeedLabel", form->SpeedLabel}};
    for (const auto& [name, component] : fields) {
        ASSERT_NE(component, nullptr) << name;
        EXPECT_EQ(form->FindComponent(name), component) << name;
    }

    struct Place {
        TControl* control;
        Driver::Rect wanted;
    };
    for (const Place& p : {Place{form->MdLabel, {93, 15, 273, 20}}, Place{form->StartBt, {8, 10, 80, 25}},
                           Place{form->ProdList, {8, 44, 358, 280}}, Place{form->DigestMark, {354, 2, 12, 12}},
                           Place{form->SpeedLabel, {93, 1, 257, 13}}}) {
        const Driver::Rect r = Driver::Geometry(p.control);
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.width, r.height}),
                  std::vector<int>({p.wanted.left, p.wanted.top, p.wanted.width, p.wanted.height}))
            << p.control->Name();
    }
    // The About command sits at the right end of the list's header row.
    const Driver::Rect about = Driver::Geometry(form->AboutBt);
    const Driver::Rect header = Driver::HeaderRow(form->ProdList);
    EXPECT_EQ(about.top, header.top);
    EXPECT_EQ(about.right(), Driver::InnerRight(form->ProdList) - HeaderPinMargin);

    // An empty label with nothing to copy, the button ready to open, the
    // list of links with the keyboard focus.
    EXPECT_EQ(form->MdLabel->Caption(), "");
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->MdLabel->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    EXPECT_FALSE(Driver::NativeHandCursor(form->MdLabel));
    EXPECT_FALSE(form->DigestMark->Visible());
    // Above the label, left of the mark: the read's speed, centred, with
    // nothing to say yet.
    EXPECT_EQ(form->SpeedLabel->Alignment(), TAlignment::taCenter);
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(Driver::NativeHint(form->SpeedLabel), "");
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_FALSE(form->StartBt->Glyph().Empty());
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->ProdList->Count(), 15);
    EXPECT_EQ(Driver::NativeHint(form->ProdList),
              "Щёлкните дважды по выбранному пункту, чтобы открыть страницу в браузере");
    EXPECT_TRUE(Driver::WaitUntil([this] { return Driver::HasFocus(form->ProdList); }, 2000));
}

// The Open/Stop button shows its glyph and its caption side by side, the pair
// centred on the button: the glyph's 16 columns at most, a gap of a few
// pixels, then the caption.
class StartButtonFace : public MainScenario, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartButtonFace, GlyphAndCaptionCentredTogether)
{
    form->StartBt->SetCaption(GetParam());
    Driver::Pump();
    const Driver::Pixels drawn = Driver::Grab(form->StartBt);
    ASSERT_EQ(drawn.width, 80);
    ASSERT_EQ(drawn.height, 25);
    // A column is inked where it differs from the face at its row's left,
    // inside the edge (the face may shade from top to bottom).
    const auto differs = [](const std::optional<TColor>& a, const std::optional<TColor>& b) {
        if (!a || !b)
            return a.has_value() != b.has_value();
        return std::abs(a->R - b->R) + std::abs(a->G - b->G) + std::abs(a->B - b->B) > 60;
    };
    const int edge = 3;
    std::vector<bool> inked(static_cast<std::size_t>(drawn.width), false);
    for (int x = edge; x < drawn.width - edge; ++x)
        for (int y = edge; y < drawn.height - edge; ++y)
            if (differs(drawn.At(x, y), drawn.At(edge, y)))
                inked[static_cast<std::size_t>(x)] = true;

    const auto firstInk = std::find(inked.begin(), inked.end(), true);
    ASSERT_NE(firstInk, inked.end());
    const int first = static_cast<int>(firstInk - inked.begin());
    const int last = static_cast<int>(inked.rend() - std::find(inked.rbegin(), inked.rend(), true)) - 1;
    // As much room at the left as at the right.
    EXPECT_LE(std::abs(first - (drawn.width - 1 - last)), 3) << first << " " << last;
    int gapStart = first;
    while (gapStart <= last && inked[static_cast<std::size_t>(gapStart)])
        ++gapStart;
    int gapEnd = gapStart;
    while (gapEnd <= last && !inked[static_cast<std::size_t>(gapEnd)])
        ++gapEnd;
    EXPECT_LE(gapStart - first, 16);
    EXPECT_GE(gapEnd - gapStart, 2);
    EXPECT_LE(gapEnd - gapStart, 7);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, StartButtonFace, ::testing::Values("Открыть", "Стоп"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Open" : "Stop");
                         });

// ---- Whole jobs -----------------------------------------------------------------

const std::string CopyHint = "двойной щелчёк - копировать в буфер";
const std::string Fox = "The quick brown fox jumps over the lazy dog";
const std::string FoxDigest = "9e107d9d372bb6826bd81d3542a419d6";

// Bytes that no two blocks share, so that a block read twice or skipped
// changes the digest.
std::string Varied(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    return bytes;
}

TEST_F(MainScenario, AWholeJobShowsRisingPercentagesThenTheDigestToCopy)
{
    // 99 full blocks of the worker's reads and a rest: percentages up to 99
    // are posted.
    const std::string bytes = Varied(99 * std::size_t(BufSize) + 1234);
    const std::string expected = ReferenceMd5(bytes);
    ASSERT_EQ(expected.size(), 32u);
    answer = makeFile("whole.bin", bytes);
    Clipboard().SetAsText("left from before");
    form->StartBt->Click();

    // Pending: the worker starts when the start message is handled.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    EXPECT_EQ(form->MdLabel->Caption(), "");
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->HashThread(), nullptr);
    ASSERT_TRUE(finished());
    // The taskbar button shows no progress once the digest is there.
    EXPECT_EQ(form->TaskbarProgressState(), TTaskbarProgress::tbpNone);

    // Percentages on the way, each shown as it came, rising within 1..99. A
    // report the worker posted just before it handed the digest over may be
    // handled after it: it changes nothing then.
    EXPECT_GE(form->afterReports.size(), 10u);
    int last = 0;
    bool digestShown = false;
    for (const std::string& caption : form->afterReports) {
        digestShown = digestShown || caption == expected;
        if (digestShown) {
            EXPECT_EQ(caption, expected);
            continue;
        }
        const std::string prefix = "обработка: ";
        ASSERT_EQ(caption.rfind(prefix, 0), 0u) << caption;
        ASSERT_EQ(caption.back(), '%') << caption;
        const int percent = std::stoi(caption.substr(prefix.size()));
        EXPECT_EQ(caption, prefix + std::to_string(percent) + "%");
        EXPECT_GT(percent, last);
        EXPECT_LE(percent, 99);
        last = percent;
    }
    // The line above said the hint's speed after each report, and nothing
    // once the digest was on show.
    ASSERT_EQ(form->speedAfterReports.size(), form->afterReports.size());
    for (std::size_t k = 0; k < form->afterReports.size(); ++k) {
        const SpiedMainForm::Speed& after = form->speedAfterReports[k];
        EXPECT_EQ(after.line, form->afterReports[k] == expected ? "" : after.hint) << "report " << k;
    }
    ExpectSpeedLine(*form, "");

    // The digest stays on show; the window is idle with a copyable label.
    EXPECT_EQ(form->MdLabel->Caption(), expected);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->HashThread(), nullptr);
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), CopyHint);
    EXPECT_TRUE(Driver::NativeHandCursor(form->MdLabel));
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->FileDat()->MD5Str, expected);
    EXPECT_EQ(form->FileDat()->FileName, "whole.bin");
    EXPECT_EQ(form->FileDat()->FilePath, dir.Path() + TestPathDelim);

    // A report of this job handled after its digest went on show is late.
    const std::size_t atEnd = form->afterReports.size();
    ASSERT_TRUE(PostMessage(form->Handle(), ProgressMessage, 99, 0));
    ASSERT_TRUE(Driver::WaitUntil([&] { return form->afterReports.size() > atEnd; }));
    EXPECT_EQ(form->MdLabel->Caption(), expected);
    EXPECT_EQ(form->SpeedLabel->Caption(), "");

    // The line takes nothing: a double-click on it copies nothing, and the
    // focus stays where it was.
    ASSERT_TRUE(Driver::HasFocus(form->ProdList));
    Driver::DoubleClick(form->SpeedLabel);
    EXPECT_EQ(Clipboard().AsText(), "left from before");
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_TRUE(Driver::HasFocus(form->ProdList));

    // Under the mouse and off it, before any copy: blue, then navy.
    const auto colourBecomes = [this](TColor colour) {
        return Driver::WaitUntil([&] { return form->MdLabel->FontColor() == colour; }, 2000);
    };
    Driver::MouseOver(form->MdLabel);
    EXPECT_TRUE(colourBecomes(clBlue));
    Driver::MouseAway(form->MdLabel);
    EXPECT_TRUE(colourBecomes(clNavy));

    // A double-click copies the digest and turns the label purple at once,
    // blue again under the mouse and purple off it.
    EXPECT_EQ(Clipboard().AsText(), "left from before");
    Driver::MouseOver(form->MdLabel);
    EXPECT_TRUE(colourBecomes(clBlue));
    Driver::DoubleClick(form->MdLabel);
    EXPECT_EQ(Clipboard().AsText(), expected);
    EXPECT_EQ(form->MdLabel->Tag, 2);
    EXPECT_EQ(form->MdLabel->FontColor(), clPurple);
    Driver::MouseAway(form->MdLabel);
    EXPECT_TRUE(colourBecomes(clPurple));
    Driver::MouseOver(form->MdLabel);
    EXPECT_TRUE(colourBecomes(clBlue));
    Driver::MouseAway(form->MdLabel);
    EXPECT_TRUE(colourBecomes(clPurple));

    // Each further double-click copies again.
    Clipboard().SetAsText("overwritten");
    Driver::DoubleClick(form->MdLabel);
    EXPECT_EQ(Clipboard().AsText(), expected);
    EXPECT_EQ(form->MdLabel->Tag, 2);

    // A new job brings the label back to state 0: navy, no hint, the usual
    // cursor; double-clicking a percentage, or the line above it, copies
    // nothing.
    answer = makeBigFile();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return form->MdLabel->Caption().rfind("обработка: ", 0) == 0; }));
    Driver::DoubleClick(form->SpeedLabel);
    EXPECT_EQ(Clipboard().AsText(), expected);
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    EXPECT_FALSE(Driver::NativeHandCursor(form->MdLabel));
    Driver::DoubleClick(form->MdLabel);
    EXPECT_EQ(Clipboard().AsText(), expected);
    EXPECT_EQ(form->MdLabel->Tag, 0);
    form->StartBt->Click();
    EXPECT_FALSE(form->Busy());
}

struct NameCase {
    const char* name;
    const char* file;
};

class FileNames : public MainScenario, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNames, AnyNameIsHashedAndShownWhole)
{
    answer = makeFile(GetParam().file, "The quick brown fox jumps over the lazy dog");
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(form->FileDat()->FileName, GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FileNames,
                         ::testing::Values(NameCase{"ascii", "fox.txt"}, NameCase{"cyrillic", "лиса.txt"},
                                           // Greek, CJK and an emoji: outside Windows-1251.
                                           NameCase{"beyond1251", "αλεπού 狐 🦊.txt"},
                                           NameCase{"spaces_and_dots", " fox . . txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the window goes while a job runs, or while its start is still queued.
enum class Ending { closed, destroyed, closedWhilePending };

std::string endingName(Ending ending)
{
    switch (ending) {
    case Ending::closed:
        return "closed";
    case Ending::destroyed:
        return "destroyed";
    case Ending::closedWhilePending:
        return "closed_while_the_start_is_pending";
    }
    return "unknown";
}

class ClosingWhileHashing : public MainScenario, public ::testing::WithParamInterface<Ending> {};

TEST_P(ClosingWhileHashing, LetsTheWorkerGoAndNothingRunsOn)
{
    answer = makeBigFile();
    const int threadsBefore = UnnamedThreadCountAtRest();
    form->StartBt->Click();
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    if (GetParam() == Ending::closedWhilePending) {
        // Closing does not stop what has not started; the window's end does.
        Driver::UserClose(form.get());
        EXPECT_FALSE(Driver::NativeVisible(form.get()));
        form.reset();
        Driver::Pump();
        EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
        return;
    }
    ASSERT_TRUE(Driver::WaitUntil([this] { return form->MdLabel->Caption().rfind("обработка: ", 0) == 0; }));
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore + JobThreads), threadsBefore + JobThreads);
    if (GetParam() == Ending::destroyed) {
        form.reset();
    } else {
        Driver::UserClose(form.get());
        EXPECT_FALSE(Driver::NativeVisible(form.get()));
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->HashThread(), nullptr);
        // The stopped worker ran no end handler: the label did not turn copyable.
        EXPECT_EQ(form->MdLabel->Tag, 0);
        EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    }
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    // Nothing of the job comes back a moment later.
    Driver::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ClosingWhileHashing,
                         ::testing::Values(Ending::closed, Ending::destroyed, Ending::closedWhilePending),
                         [](const auto& info) { return endingName(info.param); });

// ---- Jobs that fail ------------------------------------------------------------

// A job that fails says why, muted, with nothing to copy. Each row makes its
// case in the folder and returns the path to choose; what it must keep alive
// through the job it leaves in the holder.
struct FailureCase {
    const char* name;
    const char* reason;  // as the label shows it
    std::string (*make)(const TempDir& dir, std::unique_ptr<UnreadableFile>& holder);
};

const FailureCase failureCases[] = {
    {"missing", "файл не найден",
     [](const TempDir& dir, std::unique_ptr<UnreadableFile>&) { return dir.FilePath("no such file.bin"); }},
    {"missing_folder_on_the_way", "файл не найден",
     [](const TempDir& dir, std::unique_ptr<UnreadableFile>&) {
         return dir.FilePath(std::string("nowhere") + TestPathDelim + "file.bin");
     }},
    {"a_folder", "это не обычный файл",
     [](const TempDir& dir, std::unique_ptr<UnreadableFile>&) {
         const std::string folder = dir.FilePath("a folder");
         std::filesystem::create_directory(FsPath(folder));
         return folder;
     }},
    {"no_access", "нет доступа к файлу",
     [](const TempDir& dir, std::unique_ptr<UnreadableFile>& holder) {
         holder = std::make_unique<UnreadableFile>(dir.FilePath("secret.bin"));
         return holder->Path();
     }},
};

class FailedJob : public MainScenario, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedJob, SaysWhyMutedAndOffersNothingToCopy)
{
    const FailureCase& c = GetParam();
    std::unique_ptr<UnreadableFile> holder;
    answer = c.make(dir, holder);
    if (holder && !holder->Denied())
        GTEST_SKIP() << holder->Why();
    Clipboard().SetAsText("kept by the user");
    form->StartBt->Click();
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy() && form->StartBt->Caption() == Idle; }, 60000));
    holder.reset();

    EXPECT_EQ(form->MdLabel->Caption(), c.reason);
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(form->MdLabel->FontColor(), Muted);
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    EXPECT_FALSE(Driver::NativeHandCursor(form->MdLabel));
    EXPECT_TRUE(form->FileDat()->MD5Str.empty());
    EXPECT_EQ(form->HashThread(), nullptr);
    EXPECT_EQ(form->TaskbarProgressState(), TTaskbarProgress::tbpError);
    // The whole reason fits in the label, in its own font.
    EXPECT_LE(Driver::CaptionWidth(form->MdLabel), Driver::Geometry(form->MdLabel).width);

    // The mouse and a double-click change nothing, the clipboard included.
    Driver::MouseOver(form->MdLabel);
    EXPECT_EQ(form->MdLabel->FontColor(), Muted);
    Driver::DoubleClick(form->MdLabel);
    EXPECT_EQ(form->MdLabel->Tag, 0);
    EXPECT_EQ(Clipboard().AsText(), "kept by the user");
    Driver::MouseAway(form->MdLabel);
    EXPECT_EQ(form->MdLabel->FontColor(), Muted);

    // The next job that succeeds brings back the navy, copyable digest.
    answer = makeFile("good.bin", Fox);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), CopyHint);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FailedJob, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files dropped on the window -------------------------------------------------

struct DropCase {
    const char* name;
    enum Kind {
        OneFile,
        OneFileOfferedAsALink,
        TwoFiles,
        ThreeFiles,
        FileAndFolder,
        Folder,
        WebAddress,
        FileAndWebAddress,
        Gone,
        MoveOnly
    } kind;
    TDropActions taken;  // daNone: refused
};

class DropOnMainWindow : public MainScenario, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropOnMainWindow, OneFileOrTwoAreTakenAnythingElseChangesNothing)
{
    if (GetParam().kind == DropCase::FileAndWebAddress && !Driver::TraitsOf().mixedDragData)
        GTEST_SKIP() << "this toolkit's drags carry files or an address, never both";
    // A digest already on show, which a refused drop leaves as it is.
    const std::string before = makeFile("before.bin", "abc");
    answer = before;
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    ASSERT_EQ(form->MdLabel->Caption(), "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_TRUE(Driver::NativeAcceptsDrops(form.get()));

    const std::string bytes = Varied(100000);
    const std::string file = makeFile("брошен ✓.bin", bytes);
    const std::string other = makeFile("other.bin", "x");
    const std::string web = "https://www.rfc-editor.org/rfc/rfc1321.txt";
    Driver::DragData data;
    TDropActions offered = daCopy | daMove | daLink;
    switch (GetParam().kind) {
    case DropCase::OneFile:
        data.files = {file};
        break;
    case DropCase::OneFileOfferedAsALink:
        data.files = {file};
        offered = daLink;
        break;
    case DropCase::TwoFiles:
        data.files = {file, other};
        break;
    case DropCase::ThreeFiles:
        data.files = {file, other, before};
        break;
    case DropCase::FileAndFolder:
        data.files = {file, dir.Path()};
        break;
    case DropCase::Folder:
        data.files = {dir.Path()};
        break;
    case DropCase::WebAddress:
        data.webAddresses = {web};
        break;
    case DropCase::FileAndWebAddress:
        data.files = {file};
        data.webAddresses = {web};
        break;
    case DropCase::Gone:
        data.files = {dir.FilePath("never-made.bin")};
        break;
    case DropCase::MoveOnly:
        data.files = {file};
        offered = daMove;
        break;
    }
    const TDropActions taken = GetParam().taken;
    const Driver::DropAnswers answers = Driver::DragAndDrop(form.get(), data, offered);
    EXPECT_EQ(answers.drop, taken);
    if (taken != daNone || Driver::TraitsOf().dragStepsAfterARefusal) {
        EXPECT_EQ(answers, (Driver::DropAnswers{taken, taken, taken}));
    } else {
        EXPECT_EQ(answers.enter, daNone);
    }

    if (taken == daNone) {
        Driver::Settle();
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->StartBt->Caption(), Idle);
        EXPECT_EQ(form->MdLabel->Caption(), "900150983cd24fb0d6963f7d28e17f72");
        EXPECT_EQ(form->MdLabel->Tag, 1);
        EXPECT_EQ(form->FileDat()->FileName, "before.bin");
        EXPECT_EQ(form->OpenDialog->FileName, before);
        return;
    }
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
    EXPECT_EQ(form->FileDat()->FileName, "брошен ✓.bin");
    // The dialog offers the dropped file next time, as if chosen there.
    EXPECT_EQ(form->OpenDialog->FileName, file);
    EXPECT_EQ(dialogs, 1);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, DropOnMainWindow,
                         ::testing::Values(DropCase{"one_file", DropCase::OneFile, daCopy},
                                           DropCase{"one_file_offered_only_as_a_link", DropCase::OneFileOfferedAsALink,
                                                    daLink},
                                           // The first is hashed, and then compared with the second.
                                           DropCase{"two_files", DropCase::TwoFiles, daCopy},
                                           DropCase{"three_files", DropCase::ThreeFiles, daNone},
                                           DropCase{"a_file_and_a_folder", DropCase::FileAndFolder, daNone},
                                           DropCase{"a_folder", DropCase::Folder, daNone},
                                           DropCase{"a_web_address", DropCase::WebAddress, daNone},
                                           DropCase{"a_file_and_a_web_address", DropCase::FileAndWebAddress, daNone},
                                           DropCase{"a_file_that_is_gone", DropCase::Gone, daNone},
                                           DropCase{"offered_only_to_move", DropCase::MoveOnly, daNone}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainScenario, ADropWhileHashingStopsTheJobAndHashesTheDroppedFile)
{
    answer = makeBigFile();
    const int threadsBefore = UnnamedThreadCountAtRest();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return form->Busy(); }));
    const TFileDat* running = form->FileDat();
    const std::string bytes = Varied(70000);
    const std::string small = makeFile("small.bin", bytes);
    Driver::DragData data;
    data.files = {small};
    EXPECT_EQ(Driver::DragAndDrop(form.get(), data, daCopy | daMove), (Driver::DropAnswers{daCopy, daCopy, daCopy}));
    // The running job was stopped, and the dropped file's job replaced it.
    EXPECT_NE(form->FileDat(), running);
    EXPECT_EQ(form->FileDat()->FileName, "small.bin");
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    // The big file's threads went with its job, and the small file's with
    // its own.
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

// A file chosen while a job runs, as a drop or the command line gives it,
// starts without the last job's speed above the label.
TEST_F(MainScenario, ANewJobStartsWithoutTheLastOnesSpeed)
{
    answer = makeBigFile();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->SpeedLabel->Caption().empty(); }));
    ASSERT_TRUE(form->Busy());
    const std::string bytes = Varied(70000);
    form->ChooseFile(makeFile("small.bin", bytes));
    EXPECT_EQ(form->FileDat()->FileName, "small.bin");
    EXPECT_EQ(form->MdLabel->Caption(), "");
    ExpectSpeedLine(*form, "");
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
    ExpectSpeedLine(*form, "");
}

// The job is the dialog's answer's alone: a drop meanwhile would start a
// second one.
TEST_F(MainScenario, ADropWhileTheDialogIsOpenIsRefused)
{
    const std::string chosen = makeFile("chosen.bin", "abc");
    const std::string bytes = Varied(30000);
    const std::string dropped = makeFile("dropped.bin", bytes);
    Driver::DragData data;
    data.files = {dropped};
    Driver::DropAnswers answers{daCopy, daCopy, daCopy};
    TOpenDialog::SetAnswerBytesHook([&]() -> std::optional<std::string> {
        answers = Driver::DragAndDrop(form.get(), data, daCopy);
        return chosen;
    });
    const int threadsBefore = UnnamedThreadCountAtRest();
    form->StartBt->Click();
    // Each step the desktop delivered was refused.
    EXPECT_EQ(answers, Driver::DropAnswers{});
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(form->FileDat()->FileName, "chosen.bin");
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);

    // Once the dialog is closed, drops are taken again.
    EXPECT_EQ(Driver::DragAndDrop(form.get(), data, daCopy).drop, daCopy);
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(bytes));
}

// ---- The command line ------------------------------------------------------------

struct CommandLineCase {
    const char* name;
    // FILE: the test's file by its whole path; NAME: by its name alone, from
    // its folder; DASHFILE: a file whose name starts with '-'.
    std::vector<std::string> arguments;
    const char* hashed;  // FILE or DASHFILE; none: no job
    bool usage;
};

class CommandLine : public MainScenario, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, OneFileOrTwoAreTakenAnythingElseGetsTheUsageLine)
{
    const std::string bytes = Varied(40000);
    const std::string file = makeFile("лиса 🦊.bin", bytes);
    const std::string dashBytes = Varied(30000).substr(7);
    const std::string dashFile = makeFile("-dash.bin", dashBytes);
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& a : arguments)
        a = a == "FILE" ? file : a == "NAME" ? "лиса 🦊.bin" : a == "DASHFILE" ? dashFile : a;

    std::optional<StdErrCapture> capture(std::in_place);
    // Typed in a console: a name alone is taken from the current folder.
    const std::filesystem::path folder = std::filesystem::current_path();
    std::filesystem::current_path(FsPath(dir.Path()));
    form->OpenCommandLine(arguments);
    // The job started with the name as it stood; from here on the folder
    // no longer matters.
    std::filesystem::current_path(folder);
    EXPECT_EQ(capture->Take(),
              GetParam().usage ? std::string("Использование: Quorvel [ФАЙЛ [ФАЙЛ2]]") + StdErrCapture::LineEnd : "");
    capture.reset();

    if (!GetParam().hashed) {
        Driver::Settle();
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->StartBt->Caption(), Idle);
        EXPECT_EQ(form->MdLabel->Caption(), "");
        EXPECT_EQ(form->MdLabel->Tag, 0);
        EXPECT_EQ(form->FileDat(), nullptr);
        return;
    }
    const bool dashed = std::string(GetParam().hashed) == "DASHFILE";
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(dashed ? dashBytes : bytes));
    // The dialog offers the file next time, by its whole path.
    EXPECT_EQ(form->OpenDialog->FileName, dashed ? dashFile : file);
    EXPECT_EQ(dialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, CommandLine,
    ::testing::Values(CommandLineCase{"one_file", {"FILE"}, "FILE", false},
                      CommandLineCase{"nothing", {}, nullptr, false},
                      // The first is hashed, and then compared with the second.
                      CommandLineCase{"two_files", {"FILE", "FILE"}, "FILE", false},
                      CommandLineCase{"two_files_after_dashes", {"--", "DASHFILE", "FILE"}, "DASHFILE", false},
                      CommandLineCase{"three_files", {"FILE", "FILE", "FILE"}, nullptr, true},
                      CommandLineCase{"an_option", {"--help"}, nullptr, true},
                      CommandLineCase{"a_short_option", {"-x"}, nullptr, true},
                      CommandLineCase{"a_file_and_an_option", {"FILE", "-x"}, nullptr, true},
                      // A name that starts with '-' is a file's only after "--".
                      CommandLineCase{"a_file_after_dashes", {"--", "DASHFILE"}, "DASHFILE", false},
                      CommandLineCase{"dashes_alone", {"--"}, nullptr, true},
                      CommandLineCase{"a_name_in_the_current_folder", {"NAME"}, "FILE", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The check against a digest on the clipboard ----------------------------

constexpr TColor MatchGreen{30, 140, 58};
constexpr TColor MismatchRed{208, 40, 40};

struct ClipCheckCase {
    const char* name;
    const char* held;  // nullptr: the window's own copy of this very digest
    const char* mark;  // "none", "match", "mismatch"
    const char* named = "";  // how the verdict names the digest: nothing for MD5
};

class ClipboardCheck : public MainScenario, public ::testing::WithParamInterface<ClipCheckCase> {};

TEST_P(ClipboardCheck, MarksAMatchOrAMismatchBesideTheDigest)
{
    const ClipCheckCase& c = GetParam();
    answer = makeFile("fox.txt", Fox);
    EXPECT_EQ(form->FindComponent("DigestMark"), static_cast<TComponent*>(form->DigestMark));
    if (c.held) {
        Clipboard().SetAsText(c.held);
        // The window takes note of the change before the job starts.
        Driver::Pump();
        ASSERT_TRUE(Driver::WaitUntil([this] { return !form->ReadingClipboardChange(); }));
    } else {
        form->StartBt->Click();
        ASSERT_TRUE(finished());
        Driver::DoubleClick(form->MdLabel);
        ASSERT_EQ(Clipboard().AsText(), FoxDigest);
    }
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    // The label's state and colours are as for any finished job.
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->MdLabel->Cursor(), crHandPoint);
    EXPECT_TRUE(Driver::NativeHandCursor(form->MdLabel));
    // The clipboard was only read.
    if (c.held) {
        EXPECT_EQ(Clipboard().AsText(), c.held);
    }

    if (std::string(c.mark) == "none") {
        EXPECT_FALSE(form->DigestMark->Visible());
        EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
        EXPECT_EQ(Driver::NativeHint(form->MdLabel), CopyHint);
        return;
    }
    const bool match = std::string(c.mark) == "match";
    EXPECT_TRUE(form->DigestMark->Visible());
    const std::string hint = CopyHint + "\n" + c.named
                             + (match ? "совпадает с суммой из буфера обмена" : "не совпадает с суммой из буфера обмена");
    EXPECT_EQ(form->MdLabel->Hint(), hint);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), hint);
    // A screen reader says the verdict for the mark.
    EXPECT_EQ(Driver::AccessibleName(form->DigestMark), hint.substr(CopyHint.size() + 1));

    // A check mark in green or a cross in red, in no colour of the label's
    // (the mark's own colour only where pictures show theirs).
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form->DigestMark, match ? MatchGreen : MismatchRed), 10);
    }
    EXPECT_EQ(Driver::PixelsNear(form->DigestMark, match ? MismatchRed : MatchGreen), 0);
    for (const TColor labelColour : {clNavy, clBlue, clPurple})
        EXPECT_EQ(Driver::PixelsNear(form->DigestMark, labelColour), 0);

    // Beside the digest as drawn with the label's real font: over no control,
    // its right edge within a few pixels of the digest's end, just above the
    // label, inside the window.
    const Driver::Rect mark = Driver::Geometry(form->DigestMark);
    const auto overlaps = [](const Driver::Rect& a, const Driver::Rect& b) {
        return a.left < b.right() && b.left < a.right() && a.top < b.top + b.height && b.top < a.top + a.height;
    };
    for (TControl* control : {static_cast<TControl*>(form->MdLabel), static_cast<TControl*>(form->StartBt),
                              static_cast<TControl*>(form->ProdList)})
        EXPECT_FALSE(overlaps(mark, Driver::Geometry(control))) << control->Name();
    EXPECT_GE(mark.left, 0);
    EXPECT_GE(mark.top, 0);
    EXPECT_LE(mark.right(), form->ClientWidth());
    const Driver::Rect label = Driver::Geometry(form->MdLabel);
    const int textWidth = Driver::CaptionWidth(form->MdLabel);
    EXPECT_LE(textWidth, label.width);
    const int textRight = label.left + (label.width + textWidth) / 2;
    EXPECT_LE(std::abs(mark.right() - textRight), 12) << "the digest ends at " << textRight;
    EXPECT_LE(mark.top + mark.height, label.top);
    EXPECT_LE(label.top - (mark.top + mark.height), 3);

    // A copy keeps the mark; a new job clears it at once, and the window's
    // own copy is not checked again.
    Driver::DoubleClick(form->MdLabel);
    EXPECT_TRUE(form->DigestMark->Visible());
    form->StartBt->Click();
    EXPECT_FALSE(form->DigestMark->Visible());
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
    EXPECT_EQ(Driver::AccessibleName(form->DigestMark), "");
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ClipboardCheck,
    ::testing::Values(ClipCheckCase{"Match", "9e107d9d372bb6826bd81d3542a419d6", "match"},
                      ClipCheckCase{"Mismatch", "d41d8cd98f00b204e9800998ecf8427e", "mismatch"},
                      ClipCheckCase{"UpperCaseDigest", "9E107D9D372BB6826BD81D3542A419D6", "match"},
                      ClipCheckCase{"Md5sumLine", "9e107d9d372bb6826bd81d3542a419d6  fox.txt\n", "match"},
                      ClipCheckCase{"Md5sumBinaryLineCrLf", "9e107d9d372bb6826bd81d3542a419d6 *fox.txt\r\n", "match"},
                      ClipCheckCase{"Md5sumLineOfAnotherFile", "d41d8cd98f00b204e9800998ecf8427e *empty", "mismatch"},
                      ClipCheckCase{"NoDigest", "left from before", "none"},
                      ClipCheckCase{"Md5BsdLine", "MD5 (fox.txt) = 9e107d9d372bb6826bd81d3542a419d6", "match"},
                      ClipCheckCase{"Md5InGroups", "9e107d9d 372bb682 6bd81d35 42a419d6", "match"},
                      ClipCheckCase{"Sha1", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", "match", "SHA-1 "},
                      ClipCheckCase{"Sha256", "D7A8FBB307D7809469CA9ABCB0082E4F8D5651E46D3CDB762D02D0BF37C9E592",
                                    "match", "SHA-256 "},
                      ClipCheckCase{"Sha256LineOfAnotherFile",
                                    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 empty", "mismatch",
                                    "SHA-256 "},
                      ClipCheckCase{"Sha256InGroupsOfFour",
                                    "d7a8:fbb3:07d7:8094:69ca:9abc:b008:2e4f:8d56:51e4:6d3c:db76:2d02:d0bf:37c9:e592",
                                    "match", "SHA-256 "},
                      ClipCheckCase{"Sha512BsdLine",
                                    "SHA512 (fox.txt) = 07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6",
                                    "match", "SHA-512 "},
                      ClipCheckCase{"TheProgramsOwnCopy", nullptr, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// The clipboard is watched: a digest copied after the job ended is checked
// at once, without another click, and a new one replaces the verdict.
TEST_F(MainScenario, ADigestCopiedAfterTheJobIsCheckedAtOnce)
{
    answer = makeFile("fox.txt", Fox);
    ASSERT_TRUE(copied("left from before"));
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_FALSE(form->DigestMark->Visible());

    ASSERT_TRUE(copied(FoxDigest + "  fox.txt"));
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nсовпадает с суммой из буфера обмена");
    ASSERT_TRUE(copied("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nне совпадает с суммой из буфера обмена");

    // A SHA-256 digest, which this job did not compute: the file is read
    // for it (another file's digest).
    ASSERT_TRUE(copied("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->CheckingDigest(); }));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256 не совпадает с суммой из буфера обмена");
    // The next job computes it besides MD5, in the same read.
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256 не совпадает с суммой из буфера обмена");
    ASSERT_TRUE(copied("SHA256 (fox.txt) = d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-256 совпадает с суммой из буфера обмена");
    // The label stays as it was: the digest on show is MD5's.
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_EQ(form->MdLabel->Tag, 1);
}

TEST_F(MainScenario, TheMarkGoesWithANewJobAStopAndAFailure)
{
    const std::string fox = makeFile("fox.txt", Fox);
    Clipboard().SetAsText(FoxDigest);
    answer = fox;
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(form->DigestMark->Visible());

    // A new job clears it at once, and a stop leaves none.
    answer = makeBigFile();
    form->StartBt->Click();
    EXPECT_FALSE(form->DigestMark->Visible());
    ASSERT_TRUE(Driver::WaitUntil([this] { return form->MdLabel->Caption().rfind("обработка: ", 0) == 0; }));
    form->StartBt->Click();
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");

    // A failure leaves none either, whatever the clipboard holds.
    answer = fox;
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(form->DigestMark->Visible());
    answer = dir.FilePath("gone.bin");
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy() && form->StartBt->Caption() == Idle; }, 30000));
    EXPECT_EQ(form->MdLabel->Caption(), "файл не найден");
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
    EXPECT_EQ(Clipboard().AsText(), FoxDigest);
}

// ---- The checksum files beside the file ------------------------------------------

const std::string FoxSha1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
const std::string FoxSha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
const std::string FoxSha512 =
    "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6";
const std::string EmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct BesideCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // beside fox.txt: name, content
    const char* mark;                                        // "none", "match", "mismatch"
    std::vector<std::string> lines;                          // the hint's lines after the copy hint
};

// The label's hint and the mark say the verdict: each source's line, and
// "none", "match" or "mismatch", in the mark's colour and its spoken name.
void ExpectVerdict(TMainForm& form, const std::string& mark, const std::vector<std::string>& lines)
{
    std::string hint = CopyHint;
    for (const std::string& line : lines)
        hint += "\n" + line;
    EXPECT_EQ(form.MdLabel->Hint(), hint);
    EXPECT_EQ(Driver::NativeHint(form.MdLabel), hint);
    EXPECT_EQ(form.DigestMark->Visible(), mark != "none");
    if (mark == "none")
        return;
    std::string spoken;
    for (const std::string& line : lines)
        spoken += (spoken.empty() ? "" : "; ") + line;
    EXPECT_EQ(Driver::AccessibleName(form.DigestMark), spoken);
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form.DigestMark, mark == "match" ? MatchGreen : MismatchRed), 10);
    }
    EXPECT_EQ(Driver::PixelsNear(form.DigestMark, mark == "match" ? MismatchRed : MatchGreen), 0);
}

class ChecksumFilesBeside : public MainScenario, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(ChecksumFilesBeside, SayWhetherTheFileIsTheOneTheyList)
{
    const BesideCase& c = GetParam();
    ASSERT_TRUE(copied("no digest here"));
    answer = makeFile("fox.txt", Fox);
    for (const auto& [name, content] : c.files)
        makeFile(name, content);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    // The label is as for any finished job: MD5, ready to copy.
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    ExpectVerdict(*form, c.mark, c.lines);
}

// A file that takes more than the limit, its first line the right one.
std::string oversizedList()
{
    std::string text = FoxSha256 + "  fox.txt\n";
    while (text.size() <= (1u << 20))
        text += "# " + std::string(78, '-') + "\n";
    return text;
}

std::string binaryJunk()
{
    std::string junk;
    for (int i = 0; i < 5000; ++i)
        junk += static_cast<char>((i * 7919) % 256);
    return junk + "\n" + FoxSha256;  // a digest with no name is no entry
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ChecksumFilesBeside,
    ::testing::Values(
        BesideCase{"Sha256Sums", {{"SHA256SUMS", EmptySha256 + "  other.iso\n" + FoxSha256 + "  fox.txt\n"}}, "match",
                   {"совпадает с SHA256SUMS"}},
        BesideCase{"Sha256SumsOfAnotherFox", {{"SHA256SUMS", EmptySha256 + " *fox.txt\n"}}, "mismatch",
                   {"не совпадает с SHA256SUMS"}},
        BesideCase{"OwnFileBsdLineCrLfByteOrderMark",
                   {{"fox.txt.SHA256", "\xEF\xBB\xBFSHA256 (fox.txt) = " + FoxSha256 + "\r\n"}}, "match",
                   {"совпадает с fox.txt.SHA256"}},
        BesideCase{"Md5SingleSpaceFirstLine", {{"fox.txt.md5", FoxDigest + " fox.txt"}}, "match",
                   {"совпадает с fox.txt.md5"}},
        BesideCase{"PathsInTheLines",
                   {{"MD5SUMS", FoxDigest + "  ./downloads/fox.txt\n"},
                    {"SHA1SUMS", FoxSha1 + " *C:\\Users\\me\\fox.txt\r\n"}},
                   "match", {"совпадает с MD5SUMS", "совпадает с SHA1SUMS"}},
        BesideCase{"EscapedNameAndAStarMd5",
                   {{"list.md5", "\\" + FoxDigest + "  dir\\\\fox.txt\n"}}, "match", {"совпадает с list.md5"}},
        BesideCase{"ClearSigned",
                   {{"SHA512SUMS", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n" + FoxSha512
                                       + "  fox.txt\n-----BEGIN PGP SIGNATURE-----\n\niQIz\n-----END PGP SIGNATURE-----\n"}},
                   "match", {"совпадает с SHA512SUMS", "подпись в SHA512SUMS не проверялась"}},
        BesideCase{"SeveralKindsInOneChecksumFile",
                   {{"CHECKSUM", "SHA1 (fox.txt) = " + FoxSha1 + "\nSHA256 (fox.txt) = " + FoxSha256 + "\n"}},
                   "match", {"совпадает с CHECKSUM"}},
        BesideCase{"OneKindAgreesAnotherNot",
                   {{"Fedora-CHECKSUM", "MD5 (fox.txt) = " + FoxDigest + "\nSHA256 (fox.txt) = " + EmptySha256 + "\n"}},
                   "mismatch", {"не совпадает с Fedora-CHECKSUM"}},
        BesideCase{"OneFileAgreesAnotherNot",
                   {{"MD5SUMS", FoxDigest + "  fox.txt\n"}, {"SHA256SUMS", EmptySha256 + "  fox.txt\n"}}, "mismatch",
                   {"совпадает с MD5SUMS", "не совпадает с SHA256SUMS"}},
        BesideCase{"ListedTwiceWithDifferentDigests",
                   {{"SHA256SUMS", FoxSha256 + "  fox.txt\n" + EmptySha256 + "  fox.txt\n"}}, "none", {}},
        BesideCase{"OnlyOtherFilesListed", {{"SHA256SUMS", EmptySha256 + "  fox.txt.bak\n"}}, "none", {}},
        BesideCase{"NotAChecksumFileName", {{"notes.txt", FoxSha256 + "  fox.txt\n"}}, "none", {}},
        BesideCase{"LargerThanAChecksumFile", {{"SHA256SUMS", oversizedList()}}, "none", {}},
        BesideCase{"BinaryJunk", {{"junk.sha256", binaryJunk()}}, "none", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every source speaks in one verdict: green only when all agree.
TEST_F(MainScenario, TheClipboardAndTheChecksumFilesGiveOneVerdict)
{
    answer = makeFile("fox.txt", Fox);
    makeFile("SHA256SUMS", FoxSha256 + "  fox.txt\n");
    ASSERT_TRUE(copied(FoxSha1));
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->MdLabel->Hint(),
              CopyHint + "\nсовпадает с SHA256SUMS\nSHA-1 совпадает с суммой из буфера обмена");
    EXPECT_EQ(Driver::AccessibleName(form->DigestMark),
              "совпадает с SHA256SUMS; SHA-1 совпадает с суммой из буфера обмена");
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form->DigestMark, MatchGreen), 10);
    }

    // Another file's digest on the clipboard: the one disagreeing source
    // turns the whole verdict.
    ASSERT_TRUE(copied("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nсовпадает с SHA256SUMS\nне совпадает с суммой из буфера обмена");
    EXPECT_EQ(Driver::PixelsNear(form->DigestMark, MatchGreen), 0);
    if (Driver::TraitsOf().drawsPictureColours) {
        EXPECT_GT(Driver::PixelsNear(form->DigestMark, MismatchRed), 10);
    }
    // And back.
    ASSERT_TRUE(copied(FoxDigest));
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nсовпадает с SHA256SUMS\nсовпадает с суммой из буфера обмена");
    EXPECT_EQ(Driver::PixelsNear(form->DigestMark, MismatchRed), 0);
}

// A SHA digest of a kind the job did not compute, copied after it: the file
// is read again for that digest, the label keeping its digest and state.
TEST_F(MainScenario, ADigestOfAnotherKindCopiedLaterIsCheckedByAnotherRead)
{
    ASSERT_TRUE(copied("no digest here"));
    answer = makeFile("fox.txt", Fox);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    // Copied by the user: the label is purple, and stays so. That copy is
    // a change of the clipboard too, which the desktop may tell of later.
    const int seen = form->ClipboardChangesSeen();
    Driver::DoubleClick(form->MdLabel);
    ASSERT_EQ(form->MdLabel->Tag, 2);
    ASSERT_TRUE(Driver::WaitUntil(
        [&] { return form->ClipboardChangesSeen() > seen && !form->ReadingClipboardChange(); }));

    ASSERT_TRUE(copied("SHA512 (fox.txt) = " + FoxSha512));
    const std::string matches = CopyHint + "\nSHA-512 совпадает с суммой из буфера обмена";
    EXPECT_TRUE(Driver::WaitUntil([&] { return !form->CheckingDigest() && form->MdLabel->Hint() == matches; }));
    EXPECT_EQ(form->MdLabel->Hint(), matches);
    EXPECT_TRUE(form->DigestMark->Visible());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_EQ(form->MdLabel->Tag, 2);
    EXPECT_EQ(form->MdLabel->FontColor(), clPurple);
    EXPECT_FALSE(form->Busy());

    // Once read, that kind is checked at once, without reading again.
    ASSERT_TRUE(copied("cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"));
    EXPECT_FALSE(form->CheckingDigest());
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint + "\nSHA-512 не совпадает с суммой из буфера обмена");
    EXPECT_EQ(dialogs, 1);
}

class CheckReadStop : public MainScenario, public ::testing::WithParamInterface<const char*> {};

// Stop and Escape end the read, as they end a job, and leave the label as it
// was: no dialog, no new job.
TEST_P(CheckReadStop, EndsTheReadAndLeavesTheLabelAsItWas)
{
    ASSERT_TRUE(copied("no digest here"));
    answer = makeBigFile();
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    const std::string digest = form->MdLabel->Caption();
    const int threadsBefore = UnnamedThreadCountAtRest();
    ExpectSpeedLine(*form, "");

    // Another file's SHA-256: gigabytes to read for it, which the stop comes
    // well before. The file grew after its job: the check reads it as it is
    // now.
    ASSERT_TRUE(grown(answer));
    ASSERT_TRUE(copied(EmptySha256));
    ASSERT_TRUE(form->CheckingDigest());
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    EXPECT_EQ(form->MdLabel->Caption(), digest);
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->MdLabel->Hint().rfind(CopyHint + "\nпроверка SHA-256: ", 0), 0u) << form->MdLabel->Hint();
    // The line above the digest says how fast the check reads.
    ASSERT_TRUE(Driver::WaitUntil([this] { return std::regex_match(form->SpeedLabel->Caption(), SpeedText); }))
        << form->SpeedLabel->Caption();
    ExpectSpeedLine(*form, form->SpeedLabel->Caption());
    EXPECT_EQ(form->MdLabel->Caption(), digest);
    if (std::string(GetParam()) == "Button")
        form->StartBt->Click();
    else
        Driver::PressKey(form->ProdList, vkEscape);
    EXPECT_FALSE(form->CheckingDigest());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(form->MdLabel->Caption(), digest);
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
    EXPECT_FALSE(form->DigestMark->Visible());
    ExpectSpeedLine(*form, "");
    Driver::Settle();
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->MdLabel->Caption(), digest);
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
    EXPECT_EQ(form->SpeedLabel->Caption(), "");
    EXPECT_EQ(dialogs, 1);
    // The read's threads end soon after.
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, CheckReadStop, ::testing::Values("Button", "Escape"),
                         [](const auto& info) { return std::string(info.param); });

// ---- Two files -------------------------------------------------------------------

// Two blocks of 128 bytes with one MD5 digest, made so on purpose (Wang and
// Yu, 2004); the second differs from the first in six bytes.
std::string md5Collision(bool second)
{
    static const char* const hex =
        "d131dd02c5e6eec4693d9a0698aff95c2fcab58712467eab4004583eb8fb7f89"
        "55ad340609f4b30283e488832571415a085125e8f7cdc99fd91dbdf280373c5b"
        "d8823e3156348f5bae6dacd436c919c6dd53e2b487da03fd02396306d248cda0"
        "e99f33420f577ee8ce54b67080a80d1ec69821bcb6a8839396f9652b6ff72a70";
    std::string bytes;
    for (int i = 0; i < 128; ++i)
        bytes += static_cast<char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    if (second)
        for (const int at : {19, 45, 59, 83, 109, 123})
            bytes[at] = static_cast<char>(bytes[at] ^ 0x80);
    return bytes;
}

struct PairCase {
    const char* name;
    std::pair<std::string, std::string> first;   // name, content
    std::pair<std::string, std::string> second;  // name, content
    bool secondElsewhere;                        // in a folder of its own
    const char* hashed;                          // the file whose digest the label shows
    const char* mark;
    std::vector<std::string> lines;
};

class TwoFiles : public MainScenario, public ::testing::WithParamInterface<std::tuple<PairCase, const char*>> {};

// Dropped together or named together on the command line: compared, or one
// checked against the other when it lists it.
TEST_P(TwoFiles, AreComparedOrOneIsCheckedAgainstTheOther)
{
    const auto& [c, how] = GetParam();
    ASSERT_EQ(md5Collision(false).size(), 128u);
    ASSERT_EQ(ReferenceMd5(md5Collision(false)), ReferenceMd5(md5Collision(true)));
    const std::string first = makeFile(c.first.first, c.first.second);
    std::string folder = dir.Path();
    if (c.secondElsewhere) {
        folder = dir.FilePath("copies");
        std::filesystem::create_directories(FsPath(folder));
    }
    const std::string second = WriteFile(folder + TestPathDelim + c.second.first, c.second.second);
    if (std::string(how) == "Drop") {
        Driver::DragData data;
        data.files = {first, second};
        EXPECT_EQ(Driver::DragAndDrop(form.get(), data, daCopy).drop, daCopy);
    } else {
        form->OpenCommandLine({first, second});
    }
    ASSERT_TRUE(finished());
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->ComparingFiles(); }, 60000));
    const auto& hashed = c.hashed == c.first.first ? c.first : c.second;
    EXPECT_EQ(form->MdLabel->Caption(), ReferenceMd5(hashed.second));
    EXPECT_EQ(form->FileDat()->FileName, hashed.first);
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(dialogs, 0);
    ExpectVerdict(*form, c.mark, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, TwoFiles,
    ::testing::Combine(
        ::testing::Values(
            PairCase{"Equal", {"fox.txt", Fox}, {"copy.txt", Fox}, false, "fox.txt", "match", {"файлы совпадают"}},
            PairCase{"EqualOfOneNameInTwoFolders", {"fox.txt", Fox}, {"fox.txt", Fox}, true, "fox.txt", "match",
                     {"файлы совпадают"}},
            PairCase{"BothEmpty", {"empty.bin", ""}, {"nothing.bin", ""}, false, "empty.bin", "match",
                     {"файлы совпадают"}},
            PairCase{"Different", {"fox.txt", Fox}, {"abc.txt", "abc"}, false, "fox.txt", "mismatch",
                     {"файлы различаются"}},
            // An equal MD5 digest alone is no proof.
            PairCase{"OneMd5TwoSha256", {"a.bin", md5Collision(false)}, {"b.bin", md5Collision(true)}, false, "a.bin",
                     "mismatch", {"файлы различаются"}},
            PairCase{"TheSecondListsTheFirst", {"fox.txt", Fox}, {"sums.txt", FoxSha256 + "  fox.txt\n"}, false,
                     "fox.txt", "match", {"совпадает с sums.txt"}},
            PairCase{"TheFirstListsTheSecond", {"sums.txt", FoxSha256 + "  fox.txt\n"}, {"fox.txt", Fox}, false,
                     "fox.txt", "match", {"совпадает с sums.txt"}},
            PairCase{"AListInAnotherFolder", {"fox.md5", FoxDigest + " *fox.txt\r\n"}, {"fox.txt", Fox}, true,
                     "fox.txt", "match", {"совпадает с fox.md5"}},
            PairCase{"AListWithAnotherDigest", {"fox.txt", Fox}, {"sums.txt", EmptySha256 + "  fox.txt\n"}, false,
                     "fox.txt", "mismatch", {"не совпадает с sums.txt"}},
            // The list is beside the file as well: it speaks once.
            PairCase{"AListBesideItToo", {"fox.txt", Fox}, {"SHA256SUMS", FoxSha256 + "  fox.txt\n"}, false,
                     "fox.txt", "match", {"совпадает с SHA256SUMS"}},
            PairCase{"AListThatNamesAnotherFile", {"fox.txt", Fox}, {"SHA256SUMS", EmptySha256 + "  other.iso\n"},
                     false, "fox.txt", "mismatch", {"файлы различаются"}}),
        ::testing::Values("Drop", "CommandLine")),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param); });

// A second file that cannot be read says why, and judges nothing.
TEST_F(MainScenario, ASecondFileThatCannotBeReadSaysWhy)
{
    const std::string first = makeFile("fox.txt", Fox);
    form->OpenCommandLine({first, dir.FilePath("gone.bin")});
    ASSERT_TRUE(finished());
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->ComparingFiles(); }));
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    ExpectVerdict(*form, "none", {"сравнение с gone.bin: файл не найден"});
}

class CompareReadStop : public MainScenario, public ::testing::WithParamInterface<const char*> {};

// The second file's read shows its percentage beside the first file's
// digest; Stop and Escape end it as they end a check.
TEST_P(CompareReadStop, EndsTheReadAndLeavesTheFirstDigest)
{
    const std::string first = makeFile("fox.txt", Fox);
    const std::string big = makeBigFile();
    ASSERT_TRUE(grown(big));
    const int threadsBefore = UnnamedThreadCountAtRest();
    form->OpenCommandLine({first, big});
    ASSERT_TRUE(finished());
    ASSERT_TRUE(form->ComparingFiles());
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->MdLabel->Hint().rfind(CopyHint + "\nсравнение с big.bin: ", 0), 0u) << form->MdLabel->Hint();
    EXPECT_FALSE(form->DigestMark->Visible());
    // The line above the digest says how fast the second file is read.
    ASSERT_TRUE(Driver::WaitUntil([this] { return std::regex_match(form->SpeedLabel->Caption(), SpeedText); }))
        << form->SpeedLabel->Caption();
    ExpectSpeedLine(*form, form->SpeedLabel->Caption());
    if (std::string(GetParam()) == "Button")
        form->StartBt->Click();
    else
        Driver::PressKey(form->ProdList, vkEscape);
    EXPECT_FALSE(form->ComparingFiles());
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    ExpectSpeedLine(*form, "");
    Driver::Settle();
    EXPECT_EQ(form->SpeedLabel->Caption(), "");
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);
    EXPECT_EQ(form->MdLabel->Tag, 1);
    EXPECT_EQ(form->MdLabel->Hint(), CopyHint);
    EXPECT_FALSE(form->DigestMark->Visible());
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, CompareReadStop, ::testing::Values("Button", "Escape"),
                         [](const auto& info) { return std::string(info.param); });

// A check that starts while the second file is read takes the line; once it
// ends, the line follows the comparison again.
TEST_F(MainScenario, TheSpeedLineFollowsTheReadsBesideTheDigestInTurn)
{
    const std::string first = makeFile("fox.txt", Fox);
    const std::string big = makeBigFile();
    ASSERT_TRUE(grown(big));
    form->OpenCommandLine({first, big});
    ASSERT_TRUE(finished());
    ASSERT_TRUE(form->ComparingFiles());
    const auto sayingASpeed = [this] { return std::regex_match(form->SpeedLabel->Caption(), SpeedText); };
    ASSERT_TRUE(Driver::WaitUntil(sayingASpeed));

    // The first file is small: its check ends at once.
    ASSERT_TRUE(copied("SHA512 (fox.txt) = " + FoxSha512));
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->CheckingDigest(); }));
    EXPECT_NE(form->MdLabel->Hint().find("\nSHA-512 совпадает с суммой из буфера обмена"), std::string::npos)
        << form->MdLabel->Hint();
    ASSERT_TRUE(form->ComparingFiles());
    EXPECT_TRUE(Driver::WaitUntil(sayingASpeed)) << form->SpeedLabel->Caption();
    EXPECT_EQ(form->MdLabel->Caption(), FoxDigest);

    form->StartBt->Click();
    EXPECT_FALSE(form->ComparingFiles());
    ExpectSpeedLine(*form, "");
}

// ---- The links -----------------------------------------------------------------

// Outside the links' scenarios nothing may ask the desktop to open anything.
bool noShellOpen(const std::string& target)
{
    ADD_FAILURE() << "asked the desktop to open " << target;
    return false;
}

// Records what the window asks the desktop to open, instead of a browser.
class LinkScenario : public MainScenario {
protected:
    std::vector<std::string> opened;
    void SetUp() override
    {
        MainScenario::SetUp();
        SetShellOpenHook([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpenHook(noShellOpen);
        MainScenario::TearDown();
    }
};

class LinkDoubleClick : public LinkScenario, public ::testing::WithParamInterface<int> {};

TEST_P(LinkDoubleClick, OpensTheEntrysAddressOnly)
{
    const int entry = GetParam();
    TListView* list = form->ProdList;
    ASSERT_EQ(list->Count(), 15);
    Driver::DoubleClickRow(list, entry);
    EXPECT_EQ(list->ItemIndex(), entry);
    EXPECT_EQ(opened, std::vector<std::string>{list->Item(entry)->SubItems().front()});

    // With nothing selected a double-click opens nothing, and the entry that
    // lost its selection keeps no focus frame.
    opened.clear();
    list->SetItemIndex(-1);
    EXPECT_EQ(list->ItemFocused(), nullptr);
    form->ProdListDblClick(list);
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, LinkDoubleClick, ::testing::Values(0, 7, 14));

constexpr TKey vkEnd = 0x23;
constexpr TKey vkUp = 0x26;
constexpr TKey vkDown = 0x28;

constexpr TKey vkHome = 0x24;

struct ListKeyCase {
    const char* name;
    std::vector<TKey> moves;  // pressed before Enter
    int entry;                // selected and focused after the moves; -1: none, and nothing opens
    int clicked = -1;         // the entry clicked first
};

class ListKeys : public LinkScenario, public ::testing::WithParamInterface<ListKeyCase> {};

TEST_P(ListKeys, MoveTheSelectionWithTheFocusFrameAndEnterOpens)
{
    const ListKeyCase& c = GetParam();
    TListView* list = form->ProdList;
    ASSERT_TRUE(Driver::HasFocus(list));
    EXPECT_EQ(list->ItemFocused(), nullptr);
    if (c.clicked >= 0) {
        Driver::ClickRow(list, c.clicked);
        ASSERT_EQ(list->ItemIndex(), c.clicked);
    }
    for (const TKey move : c.moves)
        Driver::PressKey(list, move);
    ASSERT_EQ(list->ItemIndex(), c.entry);
    // Selected and focused together.
    EXPECT_EQ(list->ItemFocused(), c.entry >= 0 ? list->Item(c.entry) : nullptr);
    EXPECT_TRUE(Driver::HasFocus(list));
    Driver::PressKey(list, vkReturn);
    if (c.entry < 0) {
        EXPECT_TRUE(opened.empty());
        return;
    }
    EXPECT_EQ(opened, std::vector<std::string>{list->Item(c.entry)->SubItems().front()});
    EXPECT_EQ(list->ItemIndex(), c.entry);  // Enter moves nothing
}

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

// ---- The About window --------------------------------------------------------

// The plain texts behind the stored ones, written out here so that the window
// is checked against what was meant, not against the decoder's own output.
const std::string ProductName = "Quorvel";
const std::string AboutInfo =
    "version 1.0 (build 010002)\r\n\r\nПодсчёт контрольной суммы MD5 для любого файла.\r\n© 2026 Talvane Team";

// The About windows that the owner holds now.
int aboutWindowsOf(const TComponent* owner)
{
    int count = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<const TAboutForm*>(owner->Components(i)))
            ++count;
    return count;
}

TAboutForm* aboutWindowOf(const TComponent* owner)
{
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto* about = dynamic_cast<TAboutForm*>(owner->Components(i)))
            return about;
    return nullptr;
}

// A step run by whichever loop turns next (a modal show's included), every
// 20 ms until it says it is done; after ten seconds it is told that this is
// its last turn, so that it ends a modal show rather than hang. The turns
// are posted from a thread of its own: a step that posted its next turn
// itself would keep a loop that drains the queue turning for ever.
class Stepper {
public:
    explicit Stepper(std::function<bool(bool lastTurn)> step) : m_step(std::move(step))
    {
        m_handle = AllocateHWnd([this](TMessage& message) {
            if (!m_done)
                m_done = m_step(message.WParam == 1) || message.WParam == 1;
        });
        m_poster = std::thread([this] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!m_done && !m_stop && std::chrono::steady_clock::now() < until) {
                PostMessage(m_handle, WM_USER, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!m_done && !m_stop)
                PostMessage(m_handle, WM_USER, 1, 0);
        });
    }
    ~Stepper()
    {
        m_stop = true;
        m_poster.join();
        DeallocateHWnd(m_handle);
    }
    Stepper(const Stepper&) = delete;
    Stepper& operator=(const Stepper&) = delete;

private:
    std::function<bool(bool)> m_step;
    HWND m_handle = nullptr;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stop{false};
    std::thread m_poster;
};

void clickMiddle(TControl* control)
{
    const Driver::Rect place = Driver::Geometry(control);
    Driver::PressAt(control, place.width / 2, place.height / 2);
    Driver::ReleaseAt(control, place.width / 2, place.height / 2);
}

// Each control lies wholly inside the area and no two overlap.
void expectInsideAndApart(const Driver::Rect& area, const std::vector<TControl*>& controls)
{
    for (TControl* control : controls) {
        const Driver::Rect r = Driver::Geometry(control);
        EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right() <= area.right()
                    && r.top + r.height <= area.top + area.height)
            << control->Name();
        for (TControl* other : controls) {
            const Driver::Rect o = Driver::Geometry(other);
            const bool apart = r.right() <= o.left || o.right() <= r.left || r.top + r.height <= o.top
                               || o.top + o.height <= r.top;
            EXPECT_TRUE(other == control || apart) << control->Name() << "/" << other->Name();
        }
    }
}

// An About window of a plain owner, with what it asks the desktop to open
// and to move recorded instead.
class AboutScenario : public ::testing::Test {
protected:
    std::unique_ptr<TForm> owner;
    std::vector<std::string> opened;
    std::vector<TForm*> moves;

    void SetUp() override
    {
        owner = std::make_unique<TForm>();
        SetShellOpenHook([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        SetSystemMoveHook([this](TForm* window) {
            moves.push_back(window);
            return true;
        });
    }
    void TearDown() override
    {
        SetSystemMoveHook(nullptr);
        SetShellOpenHook(noShellOpen);
        owner.reset();
        Driver::Pump();
    }
    TAboutForm* showAbout()
    {
        auto* about = new TAboutForm(owner.get());
        about->Show();
        EXPECT_TRUE(Driver::WaitUntil([about] { return Driver::NativeVisible(about); }));
        return about;
    }
};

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
    const int centreX = owner->Left() + owner->Width() / 2;
    const int centreY = owner->Top() + owner->Height() / 2;

    TAboutForm* about = showAbout();
    EXPECT_NEAR(about->Left() + about->Width() / 2, centreX, 1);
    EXPECT_NEAR(about->Top() + about->Height() / 2, centreY, 1);

    about->Hide();
    const int movedLeft = about->Left() + 37;
    about->SetLeft(movedLeft);
    about->Show();
    EXPECT_TRUE(Driver::WaitUntil([about] { return Driver::NativeVisible(about); }));
    EXPECT_EQ(about->Left(), movedLeft);
    delete about;
}

struct TargetCase {
    const char* name;
    TSpeedButton* TAboutForm::*button;
    const char* target;
};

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
    int y = panel.height - 4;
    if (c.onTheName) {
        target = about->ProdNameLabel;
        x = 4;
        y = Driver::Geometry(target).height / 2;
    }
    Driver::PressAt(target, x, y, c.button);
    Driver::ReleaseAt(target, x, y, c.button);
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
        if (lastTurn && Driver::NativeVisible(about))
            Driver::UserClose(about);
        return true;
    });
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
            if (lastTurn)
                Driver::UserClose(about);
            else
                clickMiddle(about->CloseBt);
            return true;
        });
        if (byKey)
            Driver::PressKey(form->ProdList, vkF1);
        else
            clickMiddle(form->AboutBt);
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

// ---- The focus -----------------------------------------------------------------

// The list keeps the keyboard focus for its window: whatever takes the
// window's activation away and gives it back, the focus is on the list again
// and the keys go on moving its selection.
enum class FocusAway { toolkitModal, aboutWindow, otherWindow, minimised, backgroundClick };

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
    return {};
}

class FocusComesBack : public LinkScenario, public ::testing::WithParamInterface<FocusAway> {};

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
        const Stepper closer([&](bool) {
            TAboutForm* about = aboutWindowOf(form.get());
            if (!about || !Driver::NativeVisible(about))
                return false;
            seen = true;
            Driver::PressKey(about, vkEscape);
            return true;
        });
        Driver::PressKey(list, vkF1);
        ASSERT_TRUE(Driver::WaitUntil([&] { return seen && aboutWindowsOf(form.get()) == 0; }));
        Driver::Activate(form.get());
        break;
    }
    case FocusAway::otherWindow: {
        TForm other(nullptr);
        other.Show();
        Driver::Activate(&other);
        Driver::Activate(form.get());
        break;
    }
    case FocusAway::minimised:
        Driver::MinimizeAndRestore(form.get());
        break;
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
    EXPECT_EQ(form->MdLabel->Caption(), "9e107d9d372bb6826bd81d3542a419d6");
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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    Application->Title = "Talvane Team";
    // An error box would wait for a person; its text fails the test instead.
    TApplication::SetErrorBoxHook([](const std::string& caption, const std::string& text) {
        ADD_FAILURE() << "error box: " << caption << ": " << text;
    });
    SetShellOpenHook(noShellOpen);
    const int result = RUN_ALL_TESTS();
    SetShellOpenHook(nullptr);
    TApplication::SetErrorBoxHook(nullptr);
    return result;
}

