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
// This file: the window as it opens, whole jobs, stops and closes, and jobs
// that fail; the others beside it take the rest (MainScenario.h names them).

#include "MainScenario.h"

#include <gtest/gtest.h>

#include <regex>

using namespace MainScenarios;

bool MainScenarios::SaysASpeed(const std::string& text)
{
    static const std::regex speed("[1-9][0-9]* (Б|КБ|МБ)/с, осталось "
                                  "([1-9][0-9]? с|[1-9][0-9]? мин( [1-9][0-9]? с)?|[1-9][0-9]* ч( [1-9][0-9]? мин)?)");
    return std::regex_match(text, speed);
}

namespace {

class MidJobStop : public MainScenario, public ::testing::WithParamInterface<const char*> {};

// By the button or by Escape.
TEST_P(MidJobStop, LeavesAnEmptyLabelAndTheWindowReady)
{
    answer = makeBigFile();
    const int threadsBefore = UnnamedThreadCountAtRest();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return shown().rfind("обработка: ", 0) == 0; }));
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
    EXPECT_TRUE(SaysASpeed(speed)) << speed;
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), speed);
    EXPECT_EQ(shown().rfind("обработка: ", 0), 0u);
    // The line above the label says the same for everyone to see, after
    // every report, and has no hint of its own.
    ExpectSpeedLine(*form, speed);
    EXPECT_EQ(Driver::NativeHint(form->SpeedLabel), "");
    ASSERT_FALSE(form->speedAfterReports.empty());
    for (const SpiedMainForm::Speed& after : form->speedAfterReports)
        EXPECT_EQ(after.line, after.hint);
    // So does the taskbar button, where the desktop has one.
    EXPECT_EQ(form->TaskbarProgressState(), TTaskbarProgress::tbpNormal);
    EXPECT_EQ("обработка: " + std::to_string(form->TaskbarProgressPercent()) + "%", shown());

    if (std::string(GetParam()) == "Button")
        form->StartBt->Click();
    else
        Driver::PressKey(form->ProdList, vkEscape);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_EQ(shown(), "");
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(offered(), Offer::Nothing);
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
    EXPECT_EQ(shown(), "");
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(offered(), Offer::Nothing);
    EXPECT_EQ(form->StartBt->Caption(), Idle);

    // The window is ready for the next job.
    const std::string bytes(70000, 's');
    answer = makeFile("after-stop.bin", bytes);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), ReferenceMd5(bytes));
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
    bigHold->Release();
    if (refused) {
        form->StartBt->Click();
        GTEST_SKIP() << "this system lets no one change a file while it is read: " << refused.message();
    }
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy(); }, 60000));
    EXPECT_EQ(shown(), "файл изменился во время чтения");
    EXPECT_EQ(form->MdLabel->FontColor(), Muted);
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), "");
}

// A file so large that one percentage point takes many seconds (a terabyte,
// sparse: some ten gigabytes a point, whatever the processor): its speed and
// time left show before its first percentage, and are said again while the
// percentage stays, the label's hint as the line.
TEST_F(MainScenario, AHugeFilesSpeedShowsBeforeItsFirstPercentageAndIsKeptCurrent)
{
    answer = makeFile("huge.bin", "h");
    std::error_code refused;
    std::filesystem::resize_file(FsPath(answer), std::uintmax_t{1} << 40, refused);
    if (refused)
        GTEST_SKIP() << "this file system holds no sparse terabyte: " << refused.message();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return form->speedReports.size() >= 3; }, 60000));
    ASSERT_TRUE(form->Busy());
    for (const SpiedMainForm::SpeedReport& report : form->speedReports) {
        EXPECT_EQ(report.progressReports, 0u);
        EXPECT_TRUE(SaysASpeed(report.speed.line)) << report.speed.line;
        EXPECT_EQ(report.speed.hint, report.speed.line);
    }
    EXPECT_EQ(shown(), "");
    form->StartBt->Click();
    EXPECT_FALSE(form->Busy());
    ExpectSpeedLine(*form, "");
    // Reports the stopped worker left queued say nothing.
    const std::size_t atStop = form->speedReports.size();
    ASSERT_TRUE(PostMessage(form->Handle(), SpeedMessage, 0, 0));
    ASSERT_TRUE(Driver::WaitUntil([&] { return form->speedReports.size() > atStop; }));
    ExpectSpeedLine(*form, "");
    EXPECT_EQ(form->MdLabel->Hint(), "");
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
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(offered(), Offer::Nothing);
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
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(offered(), Offer::Nothing);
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
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(form->StartBt->Caption(), Idle);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->HashThread(), nullptr);
    EXPECT_EQ(offered(), Offer::Digest);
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
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(form->SpeedLabel->Caption(), "");

    // The line takes nothing: a double-click on it copies nothing, and the
    // focus stays where it was.
    ASSERT_TRUE(Driver::HasFocus(form->ProdList));
    Driver::DoubleClick(form->SpeedLabel);
    EXPECT_EQ(Clipboard().AsText(), "left from before");
    EXPECT_EQ(offered(), Offer::Digest);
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
    EXPECT_EQ(offered(), Offer::Copied);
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
    EXPECT_EQ(offered(), Offer::Copied);

    // A new job brings the label back to state 0: navy, no copy hint (only
    // the speed, once there is one, as the line above says it), the usual
    // cursor; double-clicking a percentage, or the line above it, copies
    // nothing.
    answer = makeBigFile();
    form->StartBt->Click();
    ASSERT_TRUE(Driver::WaitUntil([this] { return shown().rfind("обработка: ", 0) == 0; }));
    Driver::DoubleClick(form->SpeedLabel);
    EXPECT_EQ(Clipboard().AsText(), expected);
    EXPECT_EQ(offered(), Offer::Nothing);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), form->SpeedLabel->Caption());
    EXPECT_FALSE(Driver::NativeHandCursor(form->MdLabel));
    Driver::DoubleClick(form->MdLabel);
    EXPECT_EQ(Clipboard().AsText(), expected);
    EXPECT_EQ(offered(), Offer::Nothing);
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
    EXPECT_EQ(shown(), "9e107d9d372bb6826bd81d3542a419d6");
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
    ASSERT_TRUE(Driver::WaitUntil([this] { return shown().rfind("обработка: ", 0) == 0; }));
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore + JobThreads), threadsBefore + JobThreads);
    if (GetParam() == Ending::destroyed) {
        form.reset();
    } else {
        Driver::UserClose(form.get());
        EXPECT_FALSE(Driver::NativeVisible(form.get()));
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->HashThread(), nullptr);
        // The stopped worker ran no end handler: the label did not turn
        // copyable (its hint is at most the speed the job had reached).
        EXPECT_EQ(offered(), Offer::Nothing);
        EXPECT_NE(Driver::NativeHint(form->MdLabel), CopyHint);
        EXPECT_FALSE(Driver::NativeHandCursor(form->MdLabel));
    }
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    // Nothing of the job comes back later: whatever its threads posted
    // before they went is queued by now, and handled here.
    Driver::Pump();
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ClosingWhileHashing,
                         ::testing::Values(Ending::closed, Ending::destroyed, Ending::closedWhilePending),
                         [](const auto& info) { return endingName(info.param); });

// ---- Jobs that fail ------------------------------------------------------------

// A job that fails says why, muted, with nothing to copy. Each row makes its
// case in the folder and returns the path to choose (FailureCase, in
// MainScenario.h); the rows only one system has are beside, in
// MainFailures*.cpp.
std::string readableFile(const TempDir& dir, FailureHold&)
{
    return WriteFile(dir.FilePath("fine.bin"), std::string(100000, 'f'));
}

std::vector<FailureCase> failureCases()
{
    std::vector<FailureCase> cases = {
        {"missing", "файл не найден",
         [](const TempDir& dir, FailureHold&) { return dir.FilePath("no such file.bin"); }},
        {"missing_folder_on_the_way", "файл не найден",
         [](const TempDir& dir, FailureHold&) {
             return dir.FilePath(std::string("nowhere") + TestPathDelim + "file.bin");
         }},
        {"a_folder", "это не обычный файл",
         [](const TempDir& dir, FailureHold&) {
             const std::string folder = dir.FilePath("a folder");
             std::filesystem::create_directory(FsPath(folder));
             return folder;
         }},
        {"no_access", "нет доступа к файлу",
         [](const TempDir& dir, FailureHold& hold) {
             hold.unreadable = std::make_unique<UnreadableFile>(dir.FilePath("secret.bin"));
             if (!hold.unreadable->Denied())
                 hold.skip = hold.unreadable->Why();
             return hold.unreadable->Path();
         }},
        // No room for another thread (its stack, a limit on threads): the
        // job's own, or the one that hashes what it reads.
        {"no_room_for_the_worker", "недостаточно памяти", readableFile, nullptr, &typeid(CMd5Thread)},
        {"no_room_for_its_digest", "недостаточно памяти", readableFile, nullptr, &typeid(TReadAheadThread)},
    };
    for (FailureCase& row : SystemFailureCases())
        cases.push_back(std::move(row));
    return cases;
}

class FailedJob : public MainScenario, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedJob, SaysWhyMutedAndOffersNothingToCopy)
{
    const FailureCase& c = GetParam();
    FailureHold hold;
    answer = c.make(dir, hold);
    if (!hold.skip.empty()) {
        hold.Release();
        GTEST_SKIP() << hold.skip;
    }
    Clipboard().SetAsText("kept by the user");
    std::optional<TThreadStartRefusal> refusal;
    if (c.refusedStart)
        refusal.emplace(*c.refusedStart);
    form->StartBt->Click();
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    ASSERT_TRUE(Driver::WaitUntil([this] { return !form->Busy() && form->StartBt->Caption() == Idle; }, 60000));
    // Nothing was done to what the name leads to.
    if (c.afterward)
        c.afterward(dir);
    hold.Release();
    if (refusal) {
        EXPECT_TRUE(refusal->Refused());
        refusal.reset();
    }

    EXPECT_EQ(shown(), c.reason);
    EXPECT_EQ(offered(), Offer::Nothing);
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
    EXPECT_EQ(offered(), Offer::Nothing);
    EXPECT_EQ(Clipboard().AsText(), "kept by the user");
    Driver::MouseAway(form->MdLabel);
    EXPECT_EQ(form->MdLabel->FontColor(), Muted);

    // The next job that succeeds brings back the navy, copyable digest.
    answer = makeFile("good.bin", Fox);
    form->StartBt->Click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), FoxDigest);
    EXPECT_EQ(form->MdLabel->FontColor(), clNavy);
    EXPECT_EQ(Driver::NativeHint(form->MdLabel), CopyHint);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FailedJob, ::testing::ValuesIn(failureCases()),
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
    SetShellOpenHook(noShellOpen);
    const int result = RUN_ALL_TESTS();
    SetShellOpenHook(nullptr);
    TApplication::SetErrorBoxHook(nullptr);
    return result;
}
