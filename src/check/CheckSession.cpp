#include "CheckSession.h"

#include "CheckTexts.h"
#include "MD5ThUnit.h"
#include "ProgressText.h"
#include "SideDigest.h"
#include "SysUtils.h"

#include <algorithm>
#include <utility>

namespace {

// Posted by the check's worker to the session's receiver: its percentage,
// and its speed, due again.
constexpr UINT WM_CHECKPROGRESS = WM_USER + 3;
constexpr UINT WM_READSPEED = WM_USER + 5;

// The read's speed and time left since it started, as of now.
std::string speedOf(const CMd5Thread& worker, std::chrono::steady_clock::time_point started)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return SpeedAndTimeLeft(worker.FBytesRead.load(std::memory_order_relaxed),
                            worker.FReportedSize.load(std::memory_order_relaxed), seconds);
}

}  // namespace

TCheckSession::TCheckSession(TCheckSessionView& view)
    : m_view(view), m_handle(AllocateHWnd([this](TMessage& message) { handle(message); }))
{
}

TCheckSession::~TCheckSession()
{
    LetReadsGo();
    DeallocateHWnd(m_handle);
}

void TCheckSession::handle(TMessage& message)
{
    switch (message.Msg) {
    case WM_CHECKPROGRESS:
        checkProgress(static_cast<std::int32_t>(message.WParam));
        break;
    case WM_READSPEED:
        // A report of a check let go since then says nothing.
        if (m_check.worker)
            showSpeed(TSpeedRead::srCheck, m_check);
        break;
    default:
        break;
    }
}

// ---- The job's side ------------------------------------------------------------

void TCheckSession::Reset()
{
    LetReadsGo();
    m_onShow = false;
    m_verdict.Clear();
    follow(TSpeedRead::srNone);
}

void TCheckSession::PlanJob(CMd5Thread& worker, const std::string& path, std::optional<std::string> second)
{
    if (m_clipboard)
        for (const TFoundDigest& digest : m_clipboard->DigestsFor(ExtractFileName(path)))
            for (const TDigestKind kind : digest.Kinds)
                if (IsLibraryKind(kind))
                    worker.FSideKinds.push_back(kind);
    auto plan = std::make_shared<TJobPlan>();
    m_plan = plan;
    worker.FPlanRead = [plan, path, second = std::move(second)] {
        *plan = second ? ::PlanJob(path, *second) : ::PlanJob(path);
        return CMd5Thread::TReadPlan{plan->Read, plan->Kinds(), plan->CompareWith};
    };
}

void TCheckSession::FollowJob()
{
    follow(TSpeedRead::srJob);
}

std::string TCheckSession::JobSpeed(const CMd5Thread& worker, std::chrono::steady_clock::time_point started)
{
    std::string text = speedOf(worker, started);
    if (m_speedRead == TSpeedRead::srJob)
        m_view.SpeedChanged(text);
    return text;
}

void TCheckSession::JobDigestShown(const CMd5Thread* worker)
{
    m_identity = worker ? std::optional(worker->FResult.Identity) : std::nullopt;
    m_comparison = worker ? worker->FResult.Comparison : std::nullopt;
    leave(TSpeedRead::srJob);
}

void TCheckSession::DigestOnShow(std::shared_ptr<TFileDat> record)
{
    m_record = std::move(record);
    m_onShow = true;
    if (m_plan)
        for (const TSaying& saying : ChecksumFileSayings(m_plan->Listed, Computed()))
            m_verdict.Say(saying);
    // A list given with the file that does not name it says so, and judges
    // nothing: it is no file to compare.
    if (m_plan && m_plan->NotNamedBy) {
        const std::string list = ExtractFileName(*m_plan->NotNamedBy);
        m_verdict.Say(TSource::ChecksumFile(*m_plan->NotNamedBy), std::nullopt,
                      m_plan->OnlyOtherSums ? OnlyOtherSumsLine(list, m_record->FileName)
                                            : NotNamedLine(list, m_record->FileName));
    }
    if (m_plan && m_plan->CompareWith) {
        // A second file that could not be read says why, and judges nothing.
        if (m_comparison && m_comparison->Failure)
            m_verdict.Say(ReadingSaying(TSource::SecondFile(), CompareReading(ExtractFileName(*m_plan->CompareWith)),
                                        FailureText(m_comparison->Failure)));
        else
            m_verdict.Say(ComparisonSaying(m_comparison && m_comparison->Same));
    }
    m_view.VerdictChanged();
}

TComputedDigests TCheckSession::Computed() const
{
    return m_record ? ComputedDigests(*m_record) : TComputedDigests{};
}

// ---- The clipboard ---------------------------------------------------------------

void TCheckSession::ClipboardHolds(const std::optional<std::string>& text)
{
    if (!text) {
        m_clipboard.reset();
        return;
    }
    if (!m_clipboard || m_clipboard->Text() != *text)
        m_clipboard.emplace(*text);
    checkClipboard();
}

void TCheckSession::checkClipboard()
{
    if (!m_onShow || !m_clipboard || !m_record)
        return;
    const std::vector<TFoundDigest> digests = m_clipboard->DigestsFor(m_record->FileName);
    if (digests.empty())
        return;
    // Kinds the job did not compute are checked once the file has been read
    // for them.
    std::vector<TDigestKind> missing;
    for (const TFoundDigest& digest : digests)
        for (const TDigestKind kind : MissingKinds(digest, Computed()))
            if (IsLibraryKind(kind) && std::find(missing.begin(), missing.end(), kind) == missing.end())
                missing.push_back(kind);
    if (!missing.empty()) {
        startCheck(missing, *m_clipboard);
        return;
    }
    // Any other digest makes a running check's answer moot.
    stopCheck();
    showClipboardCheck(*m_clipboard);
}

void TCheckSession::showClipboardCheck(const TClipboardText& held)
{
    if ((m_lastCopied && held.Text() == *m_lastCopied) || !m_record)
        return;
    if (const auto saying = ClipboardSaying(held.DigestsFor(m_record->FileName), Computed()))
        m_verdict.Say(*saying);
    m_view.VerdictChanged();
}

// ---- The check of the kinds the job did not compute ------------------------

void TCheckSession::startCheck(const std::vector<TDigestKind>& kinds, const TClipboardText& held)
{
    if (kinds.empty() || !m_record)
        return;
    if (m_check.worker && m_checkKinds == kinds) {
        m_checkHeld = held;
        return;
    }
    letGo(m_check);
    auto record = std::make_shared<TFileDat>();
    record->FileName = m_record->FileName;
    record->FilePath = m_record->FilePath;
    const std::string reading = CheckReading(kinds);
    m_check.started = std::chrono::steady_clock::now();
    try {
        // The file the digest on show came from, as it was: another file by
        // its name, or this one rewritten, is not judged beside that digest.
        m_check.worker = startRead(record, kinds);
    } catch (...) {
        // Its line says why, and judges nothing.
        if (!OutOfRoom(std::current_exception()))
            throw;
        sayReading(TSource::Clipboard(), reading, OutOfMemoryText);
        return;
    }
    m_check.record = std::move(record);
    m_checkKinds = kinds;
    m_checkHeld = held;
    follow(TSpeedRead::srCheck);
    m_view.ReadsChanged();
    sayReading(TSource::Clipboard(), reading, "0%");
}

void TCheckSession::checkProgress(std::int32_t percent)
{
    // A report of a check let go since then says nothing.
    if (!m_check.worker || m_checkKinds.empty())
        return;
    sayReading(TSource::Clipboard(), CheckReading(m_checkKinds), std::to_string(percent) + "%");
    showSpeed(TSpeedRead::srCheck, m_check);
}

void TCheckSession::checkEnded(TThread* sender)
{
    if (!m_check.worker)
        return;
    m_check.worker = nullptr;
    leave(TSpeedRead::srCheck);
    m_view.ReadsChanged();
    bool any = false;
    for (const TDigestKind kind : m_checkKinds) {
        const auto computed = m_check.record->OtherDigests.find(kind);
        if (computed != m_check.record->OtherDigests.end() && !computed->second.empty() && m_record) {
            m_record->OtherDigests[kind] = computed->second;
            any = true;
        }
    }
    if (any && m_checkHeld) {
        m_verdict.Forget(TSource::Clipboard());
        showClipboardCheck(*m_checkHeld);
        m_view.VerdictChanged();
        return;
    }
    // The read failed: the line says why, and judges nothing.
    sayReading(TSource::Clipboard(), CheckReading(m_checkKinds),
               FailureText(sender ? sender->FatalException() : nullptr));
}

void TCheckSession::stopCheck()
{
    stopRead(m_check, TSource::Clipboard());
    leave(TSpeedRead::srCheck);
}

// ---- Reads ---------------------------------------------------------------------

void TCheckSession::StopReads()
{
    stopCheck();
}

void TCheckSession::LetReadsGo()
{
    letGo(m_check);
}

CMd5Thread* TCheckSession::startRead(const std::shared_ptr<TFileDat>& record, const std::vector<TDigestKind>& kinds)
{
    auto* thread = new CMd5Thread();
    try {
        thread->FSameFileAs = m_identity;
        thread->FProgressMsg = WM_CHECKPROGRESS;
        thread->FSpeedMsg = WM_READSPEED;
        thread->FProgressWnd = m_handle;
        thread->FFileDat = record;
        thread->FMd5 = false;
        thread->FSideKinds = kinds;
        thread->SetPriority(TThreadPriority::tpLower);
        thread->FreeOnTerminate = true;
        thread->OnTerminate = [this](TThread* sender) { checkEnded(sender); };
        thread->Resume();
    } catch (...) {
        delete thread;
        throw;
    }
    return thread;
}

void TCheckSession::letGo(TRead& read)
{
    if (!read.worker)
        return;
    // Nobody waits for a read: its open or read may block for as long as a
    // file system pleases. It is told to stop, interrupted, and left to the
    // thread layer, which frees it once it has ended; from here on it runs
    // no end handler and stores nothing.
    read.worker->SetPriority(TThreadPriority::tpNormal);
    read.worker->Abandon();
    read.worker = nullptr;
}

void TCheckSession::stopRead(TRead& read, const TSource& source)
{
    if (!read.worker)
        return;
    letGo(read);
    m_view.ReadsChanged();
    m_verdict.Forget(source);
    if (m_onShow)
        m_view.VerdictChanged();
}

void TCheckSession::sayReading(const TSource& source, const std::string& reading, const std::string& state)
{
    m_verdict.Say(ReadingSaying(source, reading, state));
    m_view.VerdictChanged();
}

// ---- The speed line --------------------------------------------------------------

void TCheckSession::follow(TSpeedRead read)
{
    m_speedRead = read;
    m_view.SpeedChanged("");
}

void TCheckSession::leave(TSpeedRead read)
{
    if (m_speedRead != read)
        return;
    follow(m_check.worker ? TSpeedRead::srCheck : TSpeedRead::srNone);
}

void TCheckSession::showSpeed(TSpeedRead read, const TRead& running)
{
    if (m_speedRead == read)
        m_view.SpeedChanged(speedOf(*running.worker, running.started));
}
