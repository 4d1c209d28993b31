#pragma once
// The main window: the Open/Stop button, the digest label and the list of
// useful links. One hashing job at a time runs on a CMd5Thread; the window
// shows its percentage, then its digest, which a double-click copies.

#include "JobPlan.h"
#include "Clipboard.h"
#include "DigestText.h"
#include "FileStream.h"
#include "Form.h"
#include "Sayings.h"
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

class TMainForm : public TForm {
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
    bool CheckingClipboard() const { return FClipboardRead.Pending(); }
    // Whether the clipboard's last change is still being read.
    bool ReadingClipboardChange() const { return FClipboardWatchRead.Pending(); }
    // How many changes of the clipboard the window has been told of.
    int ClipboardChangesSeen() const { return FClipboardChanges; }
    // Whether a read of the file runs to check a SHA digest that was copied
    // after its job, of a kind the job did not compute.
    bool CheckingDigest() const { return FCheckThread != nullptr; }
    // Whether the second of two files is being read to compare it with the
    // first.
    bool ComparingFiles() const { return FCompareThread != nullptr; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void WMStartHash(TMessage& Message);
    void WMHashProgress(TMessage& Message);
    void WMCheckProgress(TMessage& Message);
    void WMCompareProgress(TMessage& Message);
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
    // show with one there; ShowClipboardCheck shows the outcome as the mark
    // and a line of the label's hint.
    void CheckAgainstClipboard();
    void ShowClipboardCheck(const std::string& held);
    // The clipboard's text for the digest on show: checked at once, or by a
    // read of the file for a digest of a kind the job did not compute.
    void CheckClipboardText(const std::string& held);
    // The checksum files beside the file that name it, each a source of the
    // verdict.
    void ShowChecksumFiles();
    // The verdict as the mark, the label's hint and the mark's accessible
    // name.
    void ShowVerdict();
    // The digests the last job computed of its file, by kind, lowercase.
    TComputedDigests ComputedDigests() const;
    // A SHA digest of a kind the job did not compute reached the clipboard:
    // the file is read again for that digest alone. The label keeps its
    // digest and its state; the button stops the read, and the hint shows
    // its percentage in place of the clipboard's line until it can say it.
    void StartCheckRead(TDigestKind kind, const std::string& held);
    void CheckThreadTerminate(TThread* Sender);
    // Lets the check's worker go, as AbandonWorker does the job's.
    void AbandonCheck();
    // The Stop command during a check: the window as it was before it.
    void StopCheckRead();
    // The second of two files is read for its MD5 and SHA-256 digests, as a
    // check is: the label keeps the first file's digest, and the hint shows
    // the read's percentage until the verdict can say whether the files are
    // the same.
    void StartCompareRead(const std::string& FileName);
    void CompareThreadTerminate(TThread* Sender);
    void AbandonCompare();
    void StopCompareRead();
    // The button says Stop while a job, a check or a comparison runs, and
    // Open once none does.
    void UpdateStartCaption();
    // A read of the job's file or the second file beside the digest on
    // show, for one SHA kind and maybe MD5, its percentage posted as the
    // message; and its end by Stop, which forgets what its source said.
    // With sameFileAs, the read fails unless the file is that one, as it was.
    CMd5Thread* StartRead(const std::shared_ptr<TFileDat>& record, UINT progressMsg, bool md5,
                          TShaAlgorithm algorithm, const std::optional<TFileIdentity>& sameFileAs,
                          std::function<void(TThread*)> onEnd);
    void StopRead(CMd5Thread*& worker, const TSource& source);
    // Until its verdict, such a read's line says how far it has got, or why
    // it failed, and judges nothing.
    void SayReading(const TSource& source, const std::string& reading, const std::string& state);
    // Lets a worker go, without waiting for it.
    static void LetGo(CMd5Thread*& worker);
    // The reads whose speed the line above the label can say: the job's, or
    // one of the two beside the digest on show, which may run together.
    enum class TSpeedRead { srNone, srJob, srCheck, srCompare };
    // A read that has just started takes the line, empty until its first
    // report can say its speed.
    void FollowSpeed(TSpeedRead read);
    // A read that ends or stops leaves the line to the other one still
    // running, if any; empty until that one's next report.
    void LeaveSpeed(TSpeedRead read);
    // The worker's speed and time left since it started, as of its report;
    // shown in the line when the line follows that read.
    std::string ShowSpeed(TSpeedRead read, const CMd5Thread* worker, std::chrono::steady_clock::time_point started);
    // The clipboard changed (or the window opened): what it holds is read,
    // without waiting, for the kind of digest a job should compute besides
    // MD5 in the same read, and checked against a digest on show.
    void ClipboardChanged();
    void ReadClipboardChange();

    bool FBusy = false;
    CMd5Thread* FHashThread = nullptr;
    // When the running job's worker was started: its speed is counted from
    // there.
    std::chrono::steady_clock::time_point FJobStarted;
    // The read whose speed the line above the label says.
    TSpeedRead FSpeedRead = TSpeedRead::srNone;
    // Shared with the worker, which may outlive the job.
    std::shared_ptr<TFileDat> FFileDat;
    // The file the digest on show was read from, as the job found it.
    std::optional<TFileIdentity> FHashedIdentity;
    // A start message is on its way: the job it starts is the one chosen
    // last, and it starts one worker however often it was posted.
    bool FStartPending = false;
    // The running job's digest is on show; later reports of it are stale.
    bool FDigestShown = false;
    // What the window last put on the clipboard: finding it there again says
    // nothing about the file, so it is never checked against.
    std::optional<std::string> FLastCopied;
    // The open dialog is on show: a drop now would start a job that the
    // dialog's answer then starts again.
    bool FChoosing = false;
    TClipboardTextRequest FClipboardRead;
    // The clipboard's changes, and the last read of it they asked for; the
    // kind of digest it held then, which a job computes besides MD5 in the
    // same read.
    std::unique_ptr<TClipboardWatch> FClipboardWatch;
    TClipboardTextRequest FClipboardWatchRead;
    bool FClipboardChangedMeanwhile = false;
    int FClipboardChanges = 0;
    std::optional<TDigestKind> FClipboardKind;
    // The second file of the next job to start, if it was given two.
    std::optional<std::string> FSecondFile;
    // What the running or last job reads and checks against, settled on the
    // worker's thread before its read.
    std::shared_ptr<const TJobPlan> FJobPlan;
    // What each source says of the digest on show.
    TVerdict FVerdict;
    // The running check of a later-copied SHA digest: its worker, record,
    // kind, and the clipboard's text it answers.
    CMd5Thread* FCheckThread = nullptr;
    std::shared_ptr<TFileDat> FCheckDat;
    std::optional<TDigestKind> FCheckKind;
    std::string FCheckHeld;
    std::chrono::steady_clock::time_point FCheckStarted;
    // The running comparison's worker and the second file's record.
    CMd5Thread* FCompareThread = nullptr;
    std::shared_ptr<TFileDat> FCompareDat;
    std::chrono::steady_clock::time_point FCompareStarted;
};
