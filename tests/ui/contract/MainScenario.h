#pragma once
// What the main window's scenarios share: the window spied on, the fixture that
// opens it with the layer's seams answered, and the texts and digests they look
// for. The scenarios are tst_mainscenarios.cpp (the window as it opens, jobs,
// stops and failures), MainFileScenarios.cpp (drops, the command line),
// MainCheckScenarios.cpp (the clipboard, checksum files, two files),
// MainInputScenarios.cpp (links, keys, focus), AboutScenarios.cpp and
// LayoutScenarios.cpp (screens of other densities): one program, whose parts
// the compiler takes side by side.

#include "Application.h"
#include "ChecksumFiles.h"
#include "Clipboard.h"
#include "ExtCtrls.h"
#include "HeaderPin.h"
#include "ImageList.h"
#include "Label.h"
#include "ListView.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "ReadAhead.h"
#include "ReadHold.h"
#include "ReferenceMd5.h"
#include "Shell.h"
#include "StdErrCapture.h"
#include "SpeedButton.h"
#include "TestFiles.h"
#include "ThreadStartRefusal.h"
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
#include <tuple>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace MainScenarios {

const std::string Idle = "Открыть";
const std::string Busy = "Стоп";
constexpr UINT ProgressMessage = WM_USER + 2;       // as the worker posts it
constexpr UINT CheckProgressMessage = WM_USER + 3;  // as a check's read posts it to the session
constexpr UINT SpeedMessage = WM_USER + 5;          // a read's speed is due again
// Text that is not a digest: a failed job's reason, the read's speed.
constexpr TColor Muted{96, 96, 112};
// Whether the text says how fast a read goes and how long it has left, as
// the window says it. How long is left depends on the machine: any of the
// forms it takes.
bool SaysASpeed(const std::string& text);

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
    // After each speed report: the hint and line, and how many progress
    // reports had been handled by then.
    struct SpeedReport {
        Speed speed;
        std::size_t progressReports;
    };
    std::vector<SpeedReport> speedReports;

protected:
    void WndProc(TMessage& message) override
    {
        TMainForm::WndProc(message);
        if (message.Msg == ProgressMessage) {
            afterReports.push_back(MdLabel->Caption());
            speedAfterReports.push_back({MdLabel->Hint(), SpeedLabel->Caption()});
        }
        if (message.Msg == SpeedMessage)
            speedReports.push_back({{MdLabel->Hint(), SpeedLabel->Caption()}, afterReports.size()});
    }
};

// What a row of the failed jobs' table keeps through the job: a file made
// unreadable, what to give back once the job has ended (handles another
// program would hold), and why the case cannot be made here, if it cannot.
struct FailureHold {
    std::unique_ptr<UnreadableFile> unreadable;
    std::vector<std::function<void()>> release;
    std::string skip;

    void Release()
    {
        for (const auto& step : release)
            step();
        release.clear();
        unreadable.reset();
    }
};

// A job that fails: the label's reason; the case made in the folder, giving
// the path to choose; once the job has ended, a look that nothing was done
// to what the name leads to (a pipe server got no client, a writer still
// waits); the thread whose start the system refuses, if that is the case.
struct FailureCase {
    const char* name;
    const char* reason;
    std::function<std::string(const TempDir& dir, FailureHold& hold)> make;
    std::function<void(const TempDir& dir)> afterward = nullptr;
    const std::type_info* refusedStart = nullptr;
};
inline void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// The failures only this system has (MainFailuresWin32.cpp,
// MainFailuresPosix.cpp): the table's rows beside the shared ones.
std::vector<FailureCase> SystemFailureCases();

// The line above the label says the text, natively as the toolkit shows it
// and to a screen reader, muted; or, empty, shows nothing.
inline void ExpectSpeedLine(TMainForm& form, const std::string& text)
{
    EXPECT_EQ(form.SpeedLabel->Caption(), text);
    EXPECT_EQ(Driver::AccessibleName(form.SpeedLabel), text);
    EXPECT_EQ(form.SpeedLabel->FontColor(), Muted);
    if (text.empty())
        EXPECT_EQ(Driver::PixelsNear(form.SpeedLabel, Muted), 0);
    else
        EXPECT_GT(Driver::PixelsNear(form.SpeedLabel, Muted), 0);
}

// What a double-click on the digest label offers, as the user meets it:
// nothing (no hand over the label), the digest to copy (the hand), or the
// digest copied already (the hand, in purple).
enum class Offer { Nothing, Digest, Copied };
inline void PrintTo(Offer offer, std::ostream* out)
{
    *out << (offer == Offer::Nothing ? "nothing" : offer == Offer::Digest ? "the digest" : "the digest, copied");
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

    // What the label shows, as the toolkit shows it.
    std::string shown() const { return Driver::AccessibleName(form->MdLabel); }
    Offer offered() const
    {
        if (!Driver::NativeHandCursor(form->MdLabel))
            return Offer::Nothing;
        return form->MdLabel->FontColor() == clPurple ? Offer::Copied : Offer::Digest;
    }
    // The job is over once the digest shows and the clipboard's check, which
    // the window does not wait for, has its answer.
    bool finished()
    {
        return Driver::WaitUntil(
            [this] { return !form->Busy() && offered() == Offer::Digest && !form->CheckingClipboard(); }, 60000);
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
    // Held, its reads wait an eighth before its end, so that a job on it
    // runs until it is stopped however fast the machine reads, after
    // enough percentages for the speed to show.
    std::string makeBigFile(bool held = true)
    {
        const std::string path = WriteFile(dir.FilePath("big.bin"), "");
        std::filesystem::resize_file(FsPath(path), BigSize);
        if (held)
            bigHold.emplace("big.bin", BigSize / 8 * 7);
        return path;
    }
    // Four gigabytes, sparse, for a read beside the digest that a stop
    // comes well before, held likewise; a worker that has just ended may
    // still hold the file for a moment.
    bool grown(const std::string& path)
    {
        const bool done = Driver::WaitUntil([&] {
            std::error_code held;
            std::filesystem::resize_file(FsPath(path), GrownSize, held);
            return !held;
        });
        bigHold.reset();
        bigHold.emplace("big.bin", GrownSize / 8 * 7);
        return done;
    }
    static constexpr std::int64_t BigSize = 512ll * 1024 * 1024;
    static constexpr std::int64_t GrownSize = 4ll << 30;
    std::optional<TReadHold> bigHold;
};
// ---- Whole jobs

const std::string CopyHint = "двойной щелчёк - копировать в буфер";
const std::string Fox = "The quick brown fox jumps over the lazy dog";
const std::string FoxDigest = "9e107d9d372bb6826bd81d3542a419d6";

// Bytes that no two blocks share, so that a block read twice or skipped
// changes the digest.
inline std::string Varied(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    return bytes;
}

// ---- The checksum files beside the file

const std::string FoxSha1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
const std::string FoxSha256 = "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
const std::string FoxSha512 =
    "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd7097821233fa0538f3db854fee6";
const std::string EmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// As b2sum prints it.
const std::string FoxBlake2b =
    "a8add4bdddfd93e4877d2746e62817b116364a1fa7bc148d95090bc7333b3673f82401cf7aa2e4cb1ecd90296e3f14cb5413f8ed77be73045b13914cdcd6a918";

// ---- The links

// Outside the links' scenarios nothing may ask the desktop to open anything.
inline bool noShellOpen(const std::string& target)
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

// ---- The About window

// The plain texts behind the stored ones, written out here so that the window
// is checked against what was meant, not against the decoder's own output.
const std::string ProductName = "Quorvel";
const std::string AboutInfo =
    "version 1.0 (build 010002)\r\n\r\nПодсчёт контрольной суммы MD5 для любого файла.\r\n© 2026 Talvane Team";

// The About windows that the owner holds now.
inline int aboutWindowsOf(const TComponent* owner)
{
    int count = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<const TAboutForm*>(owner->Components(i)))
            ++count;
    return count;
}

inline TAboutForm* aboutWindowOf(const TComponent* owner)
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
            // A step that delivers input may have the toolkit handle what is
            // queued meanwhile, this one's next turns among them: a turn
            // inside a turn would act again on a window the first one may
            // have closed.
            if (m_done || m_stepping)
                return;
            m_stepping = true;
            m_done = m_step(message.WParam == 1) || message.WParam == 1;
            m_stepping = false;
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
    bool m_stepping = false;  // the main thread's
    std::thread m_poster;
};

inline void clickMiddle(TControl* control)
{
    const Driver::Rect place = Driver::Geometry(control);
    Driver::PressAt(control, place.width / 2, place.height / 2);
    Driver::ReleaseAt(control, place.width / 2, place.height / 2);
}

// Each control lies wholly inside the area and no two overlap.
inline void expectInsideAndApart(const Driver::Rect& area, const std::vector<TControl*>& controls)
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

}  // namespace MainScenarios
