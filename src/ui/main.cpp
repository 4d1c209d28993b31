#include "main.h"
#include "MainLook.h"

#include "Application.h"
#include "CheckTexts.h"
#include "Clipboard.h"
#include "CommandLine.h"
#include "DigestText.h"
#include "Console.h"
#include "ExtCtrls.h"
#include "FileSystem.h"
#include "Label.h"
#include "ListView.h"
#include "MD5ThUnit.h"
#include "OpenDialog.h"
#include "Shell.h"
#include "SpeedButton.h"
#include "SysUtils.h"
#include "about.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

using namespace MainLook;

namespace {

constexpr UINT WM_STARTHASH = WM_USER + 1;
constexpr UINT WM_HASHPROGRESS = WM_USER + 2;
// From the job's worker: its speed is worth saying again.
constexpr UINT WM_READSPEED = WM_USER + 5;

}  // namespace

TMainForm::~TMainForm()
{
    // However the window goes, its workers are let go: they touch nothing of
    // the window from here on, and the thread layer frees them once they end.
    AbandonWorker();
    FSession.LetReadsGo();
}

void TMainForm::FormCreate(TObject*)
{
    Screen->SetCursor(crHandPoint, LoadSystemCursor(TSystemCursor::scHand));
    FBusy = false;
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
    // Also a start still on its way: no worker begins after the close.
    AbandonWorker();
    FSession.LetReadsGo();
}

void TMainForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_STARTHASH:
        WMStartHash(Message);
        break;
    case WM_HASHPROGRESS:
        WMHashProgress(Message);
        break;
    case WM_READSPEED:
        WMReadSpeed(Message);
        break;
    default:
        TForm::WndProc(Message);
    }
}

void TMainForm::ResetLabel()
{
    MdLabel->SetCaption("");
    MdLabel->Tag = 0;
    MdLabel->SetFontColor(clNavy);
    MdLabel->SetHint("");
    MdLabel->SetCursor(crDefault);
    DigestMark->Hide();
    DigestMark->SetAccessibleName("");
    if (FClipboard)
        FClipboard->DropReadForShown();
    FSession.Reset();
}

void TMainForm::CheckAgainstClipboard()
{
    // A new job, a stop or a failure drops the answer.
    FClipboard->ReadForShown([this, digest = MdLabel->Caption()] { return MdLabel->Caption() == digest; });
}

void TMainForm::VerdictChanged()
{
    const TVerdict& verdict = FSession.Verdict();
    std::string hint = CopyHint;
    for (const std::string& line : verdict.Lines())
        hint += "\n" + line;
    MdLabel->SetHint(hint);
    if (!verdict.Judged()) {
        DigestMark->Hide();
        DigestMark->SetAccessibleName("");
        return;
    }
    DigestMark->LoadPicture(verdict.Agrees() ? "mark/match.svg" : "mark/mismatch.svg");
    DigestMark->Show();
    // A screen reader says the verdict for the mark, each source's line.
    std::string spoken;
    for (const std::string& line : verdict.Lines())
        spoken += (spoken.empty() ? "" : "; ") + line;
    DigestMark->SetAccessibleName(spoken);
}

void TMainForm::SpeedChanged(const std::string& text)
{
    SpeedLabel->SetCaption(text);
}

void TMainForm::ReadsChanged()
{
    UpdateStartCaption();
}

void TMainForm::StartBtClick(TObject*)
{
    // The dialog's answer starts the job; a click that reaches the button
    // while it is on show has nothing to add.
    if (FChoosing)
        return;
    // A start message still queued, or the end of a job that has just
    // finished, is handled before FBusy is looked at.
    Application->ProcessMessages();

    if (FBusy) {
        StopJob();
        return;
    }
    if (FSession.Reading()) {
        FSession.StopReads();
        return;
    }

    bool chosen = false;
    {
        FChoosing = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{FChoosing};
        chosen = OpenDialog->Execute();
    }
    if (!chosen)
        return;
    QueueJob(OpenDialog->FileName);
}

void TMainForm::QueueJob(const std::string& FileName, const std::optional<std::string>& Second)
{
    // One job at a time: a worker still running is let go before its
    // record is replaced, and a check or comparison of the last job's file
    // with it.
    AbandonWorker();
    FSession.LetReadsGo();
    FSecondFile = Second;
    StartBt->SetCaption("Стоп");
    ResetLabel();
    auto fileDat = std::make_shared<TFileDat>();
    fileDat->FileName = ExtractFileName(FileName);
    fileDat->FilePath = ExtractFilePath(FileName);
    fileDat->MD5Str.clear();
    FFileDat = std::move(fileDat);
    if (!FStartPending) {
        FStartPending = true;
        PostMessage(Handle(), WM_STARTHASH, 0, 0);
    }
}

void TMainForm::ChooseFile(const std::string& FileName)
{
    // As for a click: a start message still queued is handled first, so that
    // the job it starts is the one stopped here and no second worker starts.
    Application->ProcessMessages();
    if (FBusy)
        AbandonWorker();
    OpenDialog->FileName = FileName;
    QueueJob(FileName);
}

void TMainForm::ChooseFiles(const std::string& First, const std::string& Second)
{
    Application->ProcessMessages();
    if (FBusy)
        AbandonWorker();
    OpenDialog->FileName = First;
    QueueJob(First, Second);
}

bool TMainForm::FormDragFiles(TObject*, const std::vector<std::string>& Paths)
{
    // One file, as the dialog gives, or two to compare; more, a folder or a
    // device would be a question the window has no answer for.
    return !FChoosing && (Paths.size() == 1 || Paths.size() == 2)
           && std::all_of(Paths.begin(), Paths.end(), [](const std::string& path) { return IsRegularFile(path); });
}

void TMainForm::FormDropFiles(TObject*, const std::vector<std::string>& Paths)
{
    // The window asks FormDragFiles once more as the drop arrives, and hands
    // on only a drop it still takes.
    if (Paths.size() == 2)
        ChooseFiles(Paths[0], Paths[1]);
    else
        ChooseFile(Paths.front());
}

void TMainForm::OpenCommandLine(const std::vector<std::string>& Arguments)
{
    const TCommandLine line = ParseCommandLine(Arguments);
    if (!line.Valid)
        WriteErrorLine(UsageLine);
    else if (line.FileName && line.SecondFileName)
        ChooseFiles(ExpandFileName(*line.FileName), ExpandFileName(*line.SecondFileName));
    else if (line.FileName)
        ChooseFile(ExpandFileName(*line.FileName));
}

void TMainForm::WMStartHash(TMessage&)
{
    // Posted once per pending start; a stop or a close since then has
    // nothing left to start.
    if (!FStartPending || !FFileDat)
        return;
    FStartPending = false;
    AbandonWorker();
    FBusy = true;
    FDigestShown = false;
    auto* thread = new CMd5Thread();
    FHashThread = thread;
    try {
        thread->FProgressMsg = WM_HASHPROGRESS;
        thread->FSpeedMsg = WM_READSPEED;
        thread->FProgressWnd = Handle();
        thread->FFileDat = FFileDat;
        // The SHA digest on the clipboard, those the checksum files beside
        // the file give it, and SHA-256 for a comparison, are computed in the
        // same read; the path as the worker makes it, so that the plan names
        // another file only when it reads another.
        FSession.PlanJob(*thread, RecordPath(*FFileDat), std::exchange(FSecondFile, std::nullopt));
        thread->FShowDigest = [this] { ShowDigest(); };
        thread->SetPriority(TThreadPriority::tpLower);
        thread->FreeOnTerminate = true;
        thread->OnTerminate = [this](TThread* sender) { HashThreadTerminate(sender); };
        FJobStarted = std::chrono::steady_clock::now();
        thread->Resume();
        FSession.FollowJob();
        SetTaskbarProgress(TTaskbarProgress::tbpNormal, 0);
    } catch (...) {
        // The worker never started: back to Idle with nothing to copy, and
        // the label says why, as for a job that failed. Anything but the
        // lack of room goes on to the application's error handler.
        const std::exception_ptr failure = std::current_exception();
        delete thread;
        FHashThread = nullptr;
        FBusy = false;
        UpdateStartCaption();
        if (!OutOfRoom(failure))
            throw;
        ResetLabel();
        MdLabel->SetCaption(OutOfMemoryText);
        MdLabel->SetFontColor(MutedColor);
        SetTaskbarProgress(TTaskbarProgress::tbpError);
    }
}

void TMainForm::WMHashProgress(TMessage& Message)
{
    // A report posted while the worker was being stopped arrives when no job
    // runs; one handled after the digest went on show is late.
    if (!FBusy || FDigestShown)
        return;
    const auto percent = static_cast<std::int32_t>(Message.WParam);
    MdLabel->SetCaption("обработка: " + std::to_string(percent) + "%");
    SetTaskbarProgress(TTaskbarProgress::tbpNormal, percent);
    // How fast it goes and how long it has left, above the label and for
    // whoever points at it.
    if (FHashThread)
        MdLabel->SetHint(FSession.JobSpeed(*FHashThread, FJobStarted));
}

void TMainForm::WMReadSpeed(TMessage&)
{
    // The job's speed is due again while its percentage stays; a report
    // handled once its digest is on show, or the job gone, says nothing.
    if (FBusy && !FDigestShown && FHashThread)
        MdLabel->SetHint(FSession.JobSpeed(*FHashThread, FJobStarted));
}

void TMainForm::ShowDigest()
{
    const TFileDat* fileDat = FHashThread ? FHashThread->FFileDat.get() : FFileDat.get();
    MdLabel->SetCaption(fileDat->MD5Str);
    FDigestShown = true;
    FSession.JobDigestShown(FHashThread);
}

void TMainForm::HashThreadTerminate(TThread* Sender)
{
    FHashThread = nullptr;
    if (!FBusy)
        return;
    FBusy = false;
    UpdateStartCaption();
    // A job that failed (the file could not be opened, or shrank, grew or was
    // rewritten while it was read) says why, in place of its last
    // percentage, and offers nothing to copy: a double-click must not put
    // anything over what the user keeps on the clipboard.
    if (!FDigestShown) {
        ResetLabel();
        MdLabel->SetCaption(FailureText(Sender ? Sender->FatalException() : nullptr));
        MdLabel->SetFontColor(MutedColor);
        SetTaskbarProgress(TTaskbarProgress::tbpError);
        return;
    }
    SetTaskbarProgress(TTaskbarProgress::tbpNone);
    MdLabel->Tag = 1;
    MdLabel->SetHint(CopyHint);
    MdLabel->SetCursor(crHandPoint);
    FSession.DigestOnShow(FFileDat);
    CheckAgainstClipboard();
}

void TMainForm::AbandonWorker()
{
    // A start still on its way is called off with the job it would start.
    FStartPending = false;
    if (!FBusy || !FHashThread)
        return;
    // The window never waits for a worker: its read or open may block for
    // as long as a file system pleases. The worker is told to stop,
    // interrupted, and left to the thread layer, which frees it once it has
    // ended; from here on it neither runs its end handler nor stores or shows
    // a digest, whatever point it has reached.
    FHashThread->SetPriority(TThreadPriority::tpNormal);
    FHashThread->Abandon();
    FHashThread = nullptr;
    FBusy = false;
}

void TMainForm::UpdateStartCaption()
{
    StartBt->SetCaption(FBusy || FSession.Reading() ? "Стоп" : "Открыть");
}

void TMainForm::StopJob()
{
    AbandonWorker();
    SetTaskbarProgress(TTaskbarProgress::tbpNone);
    StartBt->SetCaption("Открыть");
    ResetLabel();
}

void TMainForm::MdLabelDblClick(TObject*)
{
    if (MdLabel->Tag <= 0)
        return;
    MdLabel->Tag = 2;
    Clipboard().SetAsText(MdLabel->Caption());
    FSession.Copied(MdLabel->Caption());
    MdLabel->SetFontColor(clPurple);
}

void TMainForm::MdLabelMouseEnter(TObject*)
{
    if (MdLabel->Tag > 0)
        MdLabel->SetFontColor(clBlue);
}

void TMainForm::MdLabelMouseLeave(TObject*)
{
    if (MdLabel->Tag == 1)
        MdLabel->SetFontColor(clNavy);
    else if (MdLabel->Tag > 1)
        MdLabel->SetFontColor(clPurple);
}

void TMainForm::ProdListSelectItem(TObject*, TListItem*, bool Selected)
{
    // No focus frame stays behind on an entry that lost its selection.
    if (!Selected)
        ProdList->SetItemFocused(nullptr);
}

void TMainForm::ProdListDblClick(TObject*)
{
    if (ProdList->ItemIndex() < 0)
        return;
    Application->ProcessMessages();
    const TListItem* item = ProdList->Selected();
    if (!item || item->SubItems().empty())
        return;
    ShellOpen(item->SubItems().front());
}

void TMainForm::AboutClick(TObject*)
{
    Application->ProcessMessages();
    // The window frees itself once closed; its modal result is of no interest.
    auto* about = new TAboutForm(this);
    about->ShowModal();
}

namespace {

// The modifier keys of a shift state, without the mouse buttons.
TShiftState Modifiers(TShiftState shift)
{
    return shift & (ssShift | ssAlt | ssCtrl);
}

}  // namespace

void TMainForm::FormKeyDown(TObject*, TKey& Key, TShiftState Shift)
{
    if (Key == vkEscape && Modifiers(Shift) == 0) {
        // As the Stop command, and never the dialog: a start still queued is
        // handled first, so that Escape stops the job it begins.
        Application->ProcessMessages();
        if (FBusy) {
            StopJob();
        } else {
            FSession.StopReads();
        }
        Key = vkNone;
    } else if ((Key == 'C' || Key == vkInsert) && Modifiers(Shift) == ssCtrl) {
        // The label's copy, which does nothing while there is nothing to
        // copy; the list's own copy of a link's caption would only overwrite
        // the clipboard unasked.
        MdLabelDblClick(MdLabel);
        Key = vkNone;
    }
}

void TMainForm::ProdListKeyDown(TObject* Sender, TKey& Key, TShiftState Shift)
{
    if (Key == vkReturn && Modifiers(Shift) == 0) {
        ProdListDblClick(Sender);
        Key = vkNone;
    }
}
