// The main window given its files: dropped on it, and on the command line.

#include "MainScenario.h"

#include <gtest/gtest.h>

using namespace MainScenarios;

namespace {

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
    ASSERT_EQ(shown(), "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_TRUE(Driver::NativeAcceptsDrops(form.get()));

    const std::string bytes = Varied(100000);
    const std::string file = makeFile("брошен ✓.bin", bytes);
    const std::string other = makeFile("other.bin", "x");
    const std::string web = "https://www.rfc-editor.org/rfc/rfc1321.txt";
    Driver::DragData data;
    TDropActions actions = daCopy | daMove | daLink;
    switch (GetParam().kind) {
    case DropCase::OneFile:
        data.files = {file};
        break;
    case DropCase::OneFileOfferedAsALink:
        data.files = {file};
        actions = daLink;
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
        actions = daMove;
        break;
    }
    const TDropActions taken = GetParam().taken;
    const Driver::DropAnswers answers = Driver::DragAndDrop(form.get(), data, actions);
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
        EXPECT_EQ(shown(), "900150983cd24fb0d6963f7d28e17f72");
        EXPECT_EQ(offered(), Offer::Digest);
        EXPECT_EQ(form->FileDat()->FileName, "before.bin");
        EXPECT_EQ(form->OpenDialog->FileName, before);
        return;
    }
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), ReferenceMd5(bytes));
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
    EXPECT_EQ(shown(), ReferenceMd5(bytes));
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
    EXPECT_EQ(shown(), "");
    ExpectSpeedLine(*form, "");
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), ReferenceMd5(bytes));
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
    EXPECT_EQ(shown(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(form->FileDat()->FileName, "chosen.bin");
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);

    // Once the dialog is closed, drops are taken again.
    EXPECT_EQ(Driver::DragAndDrop(form.get(), data, daCopy).drop, daCopy);
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), ReferenceMd5(bytes));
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
        EXPECT_EQ(shown(), "");
        EXPECT_EQ(offered(), Offer::Nothing);
        EXPECT_EQ(form->FileDat(), nullptr);
        return;
    }
    const bool dashed = std::string(GetParam().hashed) == "DASHFILE";
    EXPECT_EQ(form->StartBt->Caption(), Busy);
    ASSERT_TRUE(finished());
    EXPECT_EQ(shown(), ReferenceMd5(dashed ? dashBytes : bytes));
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

}  // namespace
