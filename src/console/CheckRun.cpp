/*
 * Runs one check to its end from a console, with a hidden window handle to receive the worker's
 * messages. Run hands the expected text to the session, hashes the file in a worker thread, waits
 * for the session's remaining reads and copies the verdict out. Both waits serve the main thread,
 * so callbacks go on during them. An object is good for one run, as m_shown and m_ended are never
 * reset.
 */
#include "CheckRun.h"

#include "CheckSession.h"
#include "CheckTexts.h"
#include "ConsoleLoop.h"
#include "FileSystem.h"
#include "MD5ThUnit.h"
#include "SysUtils.h"

#include <chrono>
#include <memory>

namespace {

// The job's reports, as the worker posts them to the window.
constexpr UINT WM_HASHPROGRESS = WM_USER + 2;
constexpr UINT WM_READSPEED = WM_USER + 5;

class TConsoleCheck final : private TCheckSessionView {
public:
    explicit TConsoleCheck(const std::function<void(const std::string&)>& progress)
        : m_progress(progress), m_handle(AllocateHWnd([this](TMessage& message) { handle(message); }))
    {
    }
    // m_worker is still set here only when the wait was left early, say by an exception; the
    // worker is then told to give up. The handle goes last, after the worker and the session's
    // reads are let go.
    ~TConsoleCheck() override
    {
        if (m_worker)
            m_worker->Abandon();
        m_session.LetReadsGo();
        DeallocateHWnd(m_handle);
    }
    TConsoleCheck(const TConsoleCheck&) = delete;
    TConsoleCheck& operator=(const TConsoleCheck&) = delete;

    TCheckOutcome Run(const TCheckRun& run)
    {
        TCheckOutcome outcome;
        auto record = std::make_shared<TFileDat>();
        const std::string path = ExpandFileName(run.File);
        record->FileName = ExtractFileName(path);
        record->FilePath = ExtractFilePath(path);
        // Given before the job is planned, so that the expected digest's kind can be computed in
        // the same read.
        m_session.ClipboardHolds(run.Expected);
        if (!hash(record, run.Second ? std::optional(ExpandFileName(*run.Second)) : std::nullopt)) {
            m_progress("");
            outcome.Failure = FailureText(m_failure);
            return outcome;
        }
        outcome.Md5 = record->MD5Str;
        m_session.DigestOnShow(record);
        // The text stands for a clipboard read as the job ends.
        m_session.ClipboardHolds(run.Expected);
        ServeMainThreadUntil([this] { return !m_session.Reading(); });
        m_progress("");
        outcome.Lines = m_session.Verdict().Lines();
        outcome.Judged = m_session.Verdict().Judged();
        outcome.Agrees = m_session.Verdict().Agrees();
        return outcome;
    }

private:
    // The job, as the window runs it: whether it ended with the digest.
    bool hash(const std::shared_ptr<TFileDat>& record, std::optional<std::string> second)
    {
        // The fields and callbacks are filled in before Resume, since the thread may use them as
        // soon as it runs.
        auto* worker = new CMd5Thread();
        worker->FProgressMsg = WM_HASHPROGRESS;
        worker->FSpeedMsg = WM_READSPEED;
        worker->FProgressWnd = m_handle;
        worker->FFileDat = record;
        m_session.PlanJob(*worker, RecordPath(*record), std::move(second));
        worker->FShowDigest = [this, worker] {
            m_shown = true;
            m_session.JobDigestShown(worker);
        };
        worker->SetPriority(TThreadPriority::tpLower);
        worker->FreeOnTerminate = true;
        // With FreeOnTerminate the thread object deletes itself, so the pointer is dropped here,
        // before handle or the destructor could use it again.
        worker->OnTerminate = [this](TThread* sender) {
            m_failure = sender->FatalException();
            m_worker = nullptr;
            m_ended = true;
        };
        try {
            m_started = std::chrono::steady_clock::now();
            worker->Resume();
        } catch (...) {
            // A thread that failed to start will not free itself.
            delete worker;
            m_failure = std::current_exception();
            return false;
        }
        m_worker = worker;
        m_session.FollowJob();
        ServeMainThreadUntil([this] { return m_ended; });
        return m_shown && !record->MD5Str.empty();
    }

    void handle(TMessage& message)
    {
        // A message may still be queued once the digest is shown or the worker is gone, and
        // JobSpeed needs a live worker.
        if (!m_worker || m_shown)
            return;
        // The percentage is remembered so that a later speed message can repeat it: after WParam
        // 40 the text is "обработка: 40%", then a comma and the speed.
        if (message.Msg == WM_HASHPROGRESS)
            m_percent = "обработка: " + std::to_string(message.WParam) + "%";
        if (message.Msg == WM_HASHPROGRESS || message.Msg == WM_READSPEED) {
            const std::string speed = m_session.JobSpeed(*m_worker, m_started);
            m_progress(m_percent.empty() ? speed : speed.empty() ? m_percent : m_percent + ", " + speed);
        }
    }

    void VerdictChanged() override {}
    // The line of the reads beside the digest; the job's own is said above.
    void SpeedChanged(const std::string& text) override
    {
        if (m_shown && !text.empty())
            m_progress(text);
    }
    void ReadsChanged() override {}

    // A reference, not a copy: the caller's function must outlive this object, as it does in
    // RunCheck.
    const std::function<void(const std::string&)>& m_progress;
    TCheckSession m_session{*this};
    HWND m_handle = nullptr;
    CMd5Thread* m_worker = nullptr;
    std::chrono::steady_clock::time_point m_started;
    std::string m_percent;
    bool m_shown = false;
    bool m_ended = false;
    std::exception_ptr m_failure;
};

}  // namespace

TCheckOutcome RunCheck(const TCheckRun& run, const std::function<void(const std::string&)>& progress)
{
    TConsoleCheck check(progress);
    return check.Run(run);
}
