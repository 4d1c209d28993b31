#include "CheckSession.h"

#include "CheckTexts.h"
#include "MD5ThUnit.h"
#include "ProgressText.h"
#include "SideDigest.h"
#include "SysUtils.h"

#include <utility>

namespace {

// Posted by the reads' workers to the session's receiver: a check's
// percentage, a comparison's, and either one's speed, due again.
constexpr UINT WM_CHECKPROGRESS = WM_USER + 3;
constexpr UINT WM_COMPAREPROGRESS = WM_USER + 4;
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
    case WM_COMPAREPROGRESS:
        compareProgress(static_cast<std::int32_t>(message.WParam));
        break;
    case WM_READSPEED:
        // Whichever read the line follows now says its speed as of now: a
        // report from a read let go since then says that of the read that
        // took its place, or nothing.
        if (m_speedRead == TSpeedRead::srCheck && m_check.worker)
            showSpeed(TSpeedRead::srCheck, m_check);
        else if (m_speedRead == TSpeedRead::srCompare && m_compare.worker)
            showSpeed(TSpeedRead::srCompare, m_compare);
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
    if (const auto algorithm = m_clipboardKind ? ShaAlgorithmOf(*m_clipboardKind) : std::nullopt)
        worker.FSideAlgorithms.push_back(*algorithm);
    auto plan = std::make_shared<TJobPlan>();
    m_plan = plan;
    worker.FPlanRead = [plan, path, second = std::move(second)] {
        *plan = second ? ::PlanJob(path, *second) : ::PlanJob(path);
        return CMd5Thread::TReadPlan{plan->Read, plan->Algorithms()};
    };
}

void TCheckSession::ClipboardHolds(const std::optional<std::string>& text)
{
    const auto found = text ? FindDigest(*text) : std::nullopt;
    m_clipboardKind = found ? std::optional(found->Kind) : std::nullopt;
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

void TCheckSession::JobDigestShown()
{
    leave(TSpeedRead::srJob);
}

void TCheckSession::DigestOnShow(std::shared_ptr<TFileDat> record, std::optional<TFileIdentity> identity)
{
    m_record = std::move(record);
    m_identity = std::move(identity);
    m_onShow = true;
    if (m_plan)
        for (const TSaying& saying : ChecksumFileSayings(m_plan->Listed, Computed()))
            m_verdict.Say(saying);
    m_view.VerdictChanged();
    if (m_plan && m_plan->CompareWith)
        startCompare(*m_plan->CompareWith);
}

TComputedDigests TCheckSession::Computed() const
{
    return m_record ? ComputedDigests(*m_record) : TComputedDigests{};
}

// ---- The clipboard ---------------------------------------------------------------

void TCheckSession::ClipboardText(const std::string& held)
{
    if (!m_onShow)
        return;
    // A SHA digest of a kind the job did not compute is checked once the
    // file has been read for it.
    const auto found = FindDigest(held);
    if (found && ShaAlgorithmOf(found->Kind) && !Computed().contains(found->Kind)) {
        startCheck(found->Kind, held);
        return;
    }
    // Any other digest makes a running check's answer moot.
    if (found)
        stopCheck();
    showClipboardCheck(held);
}

void TCheckSession::showClipboardCheck(const std::string& held)
{
    if (m_lastCopied && held == *m_lastCopied)
        return;
    const auto found = FindDigest(held);
    if (!found)
        return;
    if (const auto saying = ClipboardSaying(*found, Computed()))
        m_verdict.Say(*saying);
    m_view.VerdictChanged();
}

// ---- The check of a SHA kind the job did not compute ---------------------

void TCheckSession::startCheck(TDigestKind kind, const std::string& held)
{
    const auto algorithm = ShaAlgorithmOf(kind);
    if (!algorithm || !m_record)
        return;
    if (m_check.worker && m_checkKind == kind) {
        m_checkHeld = held;
        return;
    }
    letGo(m_check);
    auto record = std::make_shared<TFileDat>();
    record->FileName = m_record->FileName;
    record->FilePath = m_record->FilePath;
    const std::string reading = CheckReading(kind);
    m_check.started = std::chrono::steady_clock::now();
    try {
        // The file the digest on show came from, as it was: another file by
        // its name, or this one rewritten, is not judged beside that digest.
        m_check.worker =
            startRead(record, WM_CHECKPROGRESS, false, *algorithm, m_identity, &TCheckSession::checkEnded);
    } catch (...) {
        // Its line says why, and judges nothing.
        if (!OutOfRoom(std::current_exception()))
            throw;
        sayReading(TSource::Clipboard(), reading, OutOfMemoryText);
        return;
    }
    m_check.record = std::move(record);
    m_checkKind = kind;
    m_checkHeld = held;
    follow(TSpeedRead::srCheck);
    m_view.ReadsChanged();
    sayReading(TSource::Clipboard(), reading, "0%");
}

void TCheckSession::checkProgress(std::int32_t percent)
{
    // A report of a check let go since then says nothing.
    if (!m_check.worker || !m_checkKind)
        return;
    sayReading(TSource::Clipboard(), CheckReading(*m_checkKind), std::to_string(percent) + "%");
    showSpeed(TSpeedRead::srCheck, m_check);
}

void TCheckSession::checkEnded(TThread* sender)
{
    if (!m_check.worker)
        return;
    m_check.worker = nullptr;
    leave(TSpeedRead::srCheck);
    m_view.ReadsChanged();
    const TDigestKind kind = *m_checkKind;
    const auto computed = m_check.record->ShaDigests.find(kind);
    if (computed != m_check.record->ShaDigests.end() && !computed->second.empty() && m_record) {
        m_record->ShaDigests[kind] = computed->second;
        m_verdict.Forget(TSource::Clipboard());
        showClipboardCheck(m_checkHeld);
        m_view.VerdictChanged();
        return;
    }
    // The read failed: the line says why, and judges nothing.
    sayReading(TSource::Clipboard(), CheckReading(kind), FailureText(sender ? sender->FatalException() : nullptr));
}

void TCheckSession::stopCheck()
{
    stopRead(m_check, TSource::Clipboard());
    leave(TSpeedRead::srCheck);
}

// ---- The comparison with a second file ---------------------------------------

void TCheckSession::startCompare(const std::string& path)
{
    letGo(m_compare);
    auto record = std::make_shared<TFileDat>();
    record->FileName = ExtractFileName(path);
    record->FilePath = ExtractFilePath(path);
    const std::string reading = CompareReading(record->FileName);
    m_compare.started = std::chrono::steady_clock::now();
    try {
        m_compare.worker = startRead(record, WM_COMPAREPROGRESS, true, TShaAlgorithm::saSha256, std::nullopt,
                                     &TCheckSession::compareEnded);
    } catch (...) {
        if (!OutOfRoom(std::current_exception()))
            throw;
        sayReading(TSource::SecondFile(), reading, OutOfMemoryText);
        return;
    }
    m_compare.record = std::move(record);
    follow(TSpeedRead::srCompare);
    m_view.ReadsChanged();
    sayReading(TSource::SecondFile(), reading, "0%");
}

void TCheckSession::compareProgress(std::int32_t percent)
{
    if (!m_compare.worker)
        return;
    sayReading(TSource::SecondFile(), CompareReading(m_compare.record->FileName), std::to_string(percent) + "%");
    showSpeed(TSpeedRead::srCompare, m_compare);
}

void TCheckSession::compareEnded(TThread* sender)
{
    if (!m_compare.worker)
        return;
    m_compare.worker = nullptr;
    leave(TSpeedRead::srCompare);
    m_view.ReadsChanged();
    if (m_compare.record->MD5Str.empty() || !m_record) {
        sayReading(TSource::SecondFile(), CompareReading(m_compare.record->FileName),
                   FailureText(sender ? sender->FatalException() : nullptr));
        return;
    }
    m_verdict.Say(ComparisonSaying(Computed(), ComputedDigests(*m_compare.record)));
    m_view.VerdictChanged();
}

void TCheckSession::stopCompare()
{
    stopRead(m_compare, TSource::SecondFile());
    leave(TSpeedRead::srCompare);
}

// ---- Reads ---------------------------------------------------------------------

void TCheckSession::StopReads()
{
    stopCheck();
    stopCompare();
}

void TCheckSession::LetReadsGo()
{
    letGo(m_check);
    letGo(m_compare);
}

CMd5Thread* TCheckSession::startRead(const std::shared_ptr<TFileDat>& record, UINT progressMsg, bool md5,
                                     TShaAlgorithm algorithm, const std::optional<TFileIdentity>& sameFileAs,
                                     void (TCheckSession::*ended)(TThread*))
{
    auto* thread = new CMd5Thread();
    try {
        thread->FSameFileAs = sameFileAs;
        thread->FProgressMsg = progressMsg;
        thread->FSpeedMsg = WM_READSPEED;
        thread->FProgressWnd = m_handle;
        thread->FFileDat = record;
        thread->FMd5 = md5;
        thread->FSideAlgorithms = {algorithm};
        thread->SetPriority(TThreadPriority::tpLower);
        thread->FreeOnTerminate = true;
        thread->OnTerminate = [this, ended](TThread* sender) { (this->*ended)(sender); };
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
    // Only the two reads beside the digest on show run together.
    follow(m_compare.worker ? TSpeedRead::srCompare : m_check.worker ? TSpeedRead::srCheck : TSpeedRead::srNone);
}

void TCheckSession::showSpeed(TSpeedRead read, const TRead& running)
{
    if (m_speedRead == read)
        m_view.SpeedChanged(speedOf(*running.worker, running.started));
}
