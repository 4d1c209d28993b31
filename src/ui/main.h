#pragma once
// The main window: the Open/Stop button, the digest label and the list of
// useful links. One hashing job at a time runs on a CMd5Thread; the window
// shows its percentage, then its digest, which a double-click copies.

#include "CheckSession.h"
#include "ClipboardFollow.h"
#include "JobPlan.h"
#include "Clipboard.h"
#include "DigestText.h"
#include "FileStream.h"
#include "Form.h"
#include "Verdict.h"
#include "support.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMd5Thread;
class TImage;
class TImageList;
class TLabel;
class TListItem;
class TListView;
class TOpenDialog;
class TSpeedButton;
class TThread;

class TMainForm : public TForm, private TCheckSessionView {
public:
    explicit TMainForm(TComponent* owner = nullptr);
    ~TMainForm() override;

    TOpenDialog* OpenDialog = nullptr;
    TLabel* MdLabel = nullptr;
    TSpeedButton* StartBt = nullptr;
    TSpeedButton* AboutBt = nullptr;  // runs the About command where a layout places it
    TImageList* ImageList = nullptr;
    TListView* ProdList = nullptr;
    // Beside a digest on show: whether it matches the one on the clipboard.
    TImage* DigestMark = nullptr;
    // Above the label, muted: how fast the running read goes and how long it
    // has left; empty while none runs.
    TLabel* SpeedLabel = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void StartBtClick(TObject* Sender);
    void MdLabelDblClick(TObject* Sender);
    void MdLabelMouseEnter(TObject* Sender);
    void MdLabelMouseLeave(TObject* Sender);
    void ProdListSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void ProdListDblClick(TObject* Sender);
    void AboutClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
    void ProdListKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);

    // Hashes the file as if it had been chosen in the open dialog, which
    // offers it next time; a running job is stopped first. A file dropped on
    // the window and the file of the command line start here.
    void ChooseFile(const std::string& FileName);
    // Two files given together: when one is a checksum file that names the
    // other, the other is hashed and checked against it; otherwise the first
    // is hashed, then the second is read, and the verdict says whether the
    // two are the same.
    void ChooseFiles(const std::string& First, const std::string& Second);
    bool FormDragFiles(TObject* Sender, const std::vector<std::string>& Paths);
    void FormDropFiles(TObject* Sender, const std::vector<std::string>& Paths);
    // Acts on the program's arguments: a file is hashed as soon as the window
    // is shown; any other use gets the usage line on the standard error.
    void OpenCommandLine(const std::vector<std::string>& Arguments);

    // For inspection: whether a job runs, its worker, and the last job's record.
    bool Busy() const { return FBusy; }
    const CMd5Thread* HashThread() const { return FHashThread; }
    const TFileDat* FileDat() const { return FFileDat.get(); }
    // Whether the clipboard is being read for the check of a digest on show.
    bool CheckingClipboard() const { return FClipboard && FClipboard->ReadingForShown(); }
    // Whether the clipboard's last change is still being read.
    bool ReadingClipboardChange() const { return FClipboard && FClipboard->ReadingChange(); }
    // How many changes of the clipboard the window has been told of.
    int ClipboardChangesSeen() const { return FClipboard ? FClipboard->ChangesSeen() : 0; }
    // Whether a read of the file runs to check a SHA digest that was copied
    // after its job, of a kind the job did not compute.
    bool CheckingDigest() const { return FSession.CheckingDigest(); }
    // What is checked of the digest on show.
    const TCheckSession& Session() const { return FSession; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void WMStartHash(TMessage& Message);
    void WMHashProgress(TMessage& Message);
    void WMReadSpeed(TMessage& Message);
    void ShowDigest();
    void HashThreadTerminate(TThread* Sender);
    // The worker's part of a stop: a running worker is told to stop and let
    // go, and a start still queued is called off; the window is left as it is.
    void AbandonWorker();
    // The Stop command: the worker is let go, the window back to Idle with an
    // empty label.
    void StopJob();
    // The window's part of a new job on the file: button, label, job record,
    // and the start message, on whose arrival the worker starts.
    void QueueJob(const std::string& FileName, const std::optional<std::string>& Second = std::nullopt);
    // Empty caption, state 0: nothing to copy; no mark.
    void ResetLabel();
    // Reads the clipboard, without waiting for it, to compare the digest on
    // show with one there; the session says the outcome.
    void CheckAgainstClipboard();
    // What the session says, shown: the verdict as the mark, the label's
    // hint and the mark's accessible name; the speed line; the button.
    void VerdictChanged() override;
    void SpeedChanged(const std::string& text) override;
    void ReadsChanged() override;
    // The button says Stop while a job, a check or a comparison runs, and
    // Open once none does.
    void UpdateStartCaption();

    bool FBusy = false;
    CMd5Thread* FHashThread = nullptr;
    // When the running job's worker was started: its speed is counted from
    // there.
    std::chrono::steady_clock::time_point FJobStarted;
    // Shared with the worker, which may outlive the job.
    std::shared_ptr<TFileDat> FFileDat;
    // A start message is on its way: the job it starts is the one chosen
    // last, and it starts one worker however often it was posted.
    bool FStartPending = false;
    // The running job's digest is on show; later reports of it are stale.
    bool FDigestShown = false;
    // The open dialog is on show: a drop now would start a job that the
    // dialog's answer then starts again.
    bool FChoosing = false;
    // The second file of the next job to start, if it was given two.
    std::optional<std::string> FSecondFile;
    // What each source says of the digest on show, and the reads beside it.
    TCheckSession FSession{*this};
    // What the clipboard holds, read as it changes and once a digest is on
    // show, for the session; made once the window is, gone before the
    // session.
    std::unique_ptr<TClipboardFollow> FClipboard;
};
