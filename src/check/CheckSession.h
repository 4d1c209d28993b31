#pragma once
// What is checked of the digest on show, apart from any window: once a job
// has shown its file's MD5 digest, the session says what each source says of
// it (the checksum files the job's plan found, the digest on the clipboard,
// a second file the job's read compared with it), runs the read that takes
// (the file again for a SHA kind the job did not compute), and keeps the one
// verdict. It also keeps the line that says how fast the running
// read goes. Whoever shows it (the main window) is told of each change
// through a TCheckSessionView, on the main thread.
//
// The job itself, its worker and its percentages, stay with the window that
// started it; the session is told when its digest is on show and when it is
// gone.

#include "CheckSource.h"
#include "ClipboardText.h"
#include "FileStream.h"
#include "SideComparison.h"
#include "JobPlan.h"
#include "Messages.h"
#include "Sayings.h"
#include "Verdict.h"
#include "support.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class CMd5Thread;
class TThread;

class TCheckSessionView {
public:
    virtual ~TCheckSessionView() = default;
    // The verdict (Verdict()) changed while a digest is on show, or a read
    // beside it says how far it has got.
    virtual void VerdictChanged() = 0;
    // The line of the running read's speed says the text (empty: nothing).
    virtual void SpeedChanged(const std::string& text) = 0;
    // A read beside the digest on show started or ended (Reading()).
    virtual void ReadsChanged() = 0;
};

class TCheckSession {
public:
    explicit TCheckSession(TCheckSessionView& view);
    // Lets the reads go, without a word to the view.
    ~TCheckSession();
    TCheckSession(const TCheckSession&) = delete;
    TCheckSession& operator=(const TCheckSession&) = delete;

    // ---- The job's side --------------------------------------------------
    // Nothing is on show any more (a new job, a stop, a failure): the reads
    // are let go, the verdict is empty, and the speed line too.
    void Reset();
    // The job about to start on the file, maybe with a second file: its read
    // computes, besides MD5, the SHA kind of the digest the clipboard last
    // held, and what the plan asks for. The plan (the checksum files beside
    // the file, which of two files is read) is settled on the worker's thread
    // before its read: a slow file system holds up the job, never the window.
    void PlanJob(CMd5Thread& worker, const std::string& path, std::optional<std::string> second);
    // The job's read has started: the speed line follows it, empty until its
    // first report.
    void FollowJob();
    // The job's speed and time left as of now, for its report; the line says
    // it while it follows the job.
    std::string JobSpeed(const CMd5Thread& worker, std::chrono::steady_clock::time_point started);
    // The job's digest is in the record and on show: the line leaves the job.
    // The file the worker read, as it found it, is the one later reads must
    // read; and the worker's comparison with a second file is kept for the
    // verdict. Called while the worker hands the digest over (it is still
    // there), or with none.
    void JobDigestShown(const CMd5Thread* worker);
    // The job has ended with the digest on show: the plan's checksum files
    // speak, and the second file the plan compared.
    void DigestOnShow(std::shared_ptr<TFileDat> record);
    bool OnShow() const { return m_onShow; }

    // ---- What the user does ------------------------------------------------
    // What the clipboard holds now (nothing when it holds no text), as it
    // changed or as it was read once the job ended. Its digest's kind is
    // computed in the next job's read; while the digest is on show it is
    // checked at once, or by a read of the file for a kind the job did not
    // compute. The window's own copy says nothing about the file. A text is
    // looked through for its digest once, however often it is handed over.
    void ClipboardHolds(const std::optional<std::string>& text);
    // The window put the digest on the clipboard itself.
    void Copied(const std::string& text) { m_lastCopied = text; }
    // Whether a read beside the digest on show runs; Stop ends them, and the
    // window is as it was before them.
    bool Reading() const { return m_check.worker != nullptr; }
    void StopReads();
    // The window goes: the reads are let go, and nothing more is said.
    void LetReadsGo();

    // ---- What the view shows and the tests look at ------------------------
    const TVerdict& Verdict() const { return m_verdict; }
    TComputedDigests Computed() const;
    bool CheckingDigest() const { return m_check.worker != nullptr; }
    // Where the reads' workers post their reports.
    HWND Handle() const { return m_handle; }

private:
    // The read beside the digest on show: its worker, the record it fills,
    // and when it started, for its speed.
    struct TRead {
        CMd5Thread* worker = nullptr;
        std::shared_ptr<TFileDat> record;
        std::chrono::steady_clock::time_point started;
    };
    // The reads whose speed the line can say.
    enum class TSpeedRead { srNone, srJob, srCheck };

    void handle(TMessage& message);
    void startCheck(const std::vector<TDigestKind>& kinds, const TClipboardText& held);
    void checkProgress(std::int32_t percent);
    void checkEnded(TThread* sender);
    void stopCheck();
    void checkClipboard();
    void showClipboardCheck(const TClipboardText& held);
    void sayReading(const TSource& source, const std::string& reading, const std::string& state);
    void stopRead(TRead& read, const TSource& source);
    // Starts a read of the record's file for the kinds, of the file the job
    // read as it was. Throws as TThread::Resume does when its thread cannot
    // start.
    CMd5Thread* startRead(const std::shared_ptr<TFileDat>& record, const std::vector<TDigestKind>& kinds);
    static void letGo(TRead& read);
    void follow(TSpeedRead read);
    void leave(TSpeedRead read);
    void showSpeed(TSpeedRead read, const TRead& running);

    TCheckSessionView& m_view;
    HWND m_handle = nullptr;
    bool m_onShow = false;
    // The job's record, the file as the job found it, what its comparison
    // found, and its plan; what the clipboard last held.
    std::shared_ptr<TFileDat> m_record;
    std::optional<TFileIdentity> m_identity;
    std::optional<TComparison> m_comparison;
    std::shared_ptr<const TJobPlan> m_plan;
    std::optional<TClipboardText> m_clipboard;
    TVerdict m_verdict;
    std::optional<std::string> m_lastCopied;
    TRead m_check;
    std::vector<TDigestKind> m_checkKinds;
    std::optional<TClipboardText> m_checkHeld;  // what the check answers
    TSpeedRead m_speedRead = TSpeedRead::srNone;
};
