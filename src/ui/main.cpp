#include "main.h"

#include "Application.h"
#include "CheckTexts.h"
#include "ChecksumFiles.h"
#include "JobPlan.h"
#include "Clipboard.h"
#include "CommandLine.h"
#include "DigestText.h"
#include "Console.h"
#include "ExtCtrls.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "HeaderPin.h"
#include "ImageList.h"
#include "Label.h"
#include "ListView.h"
#include "MD5ThUnit.h"
#include "OpenDialog.h"
#include "ProgressText.h"
#include "Sayings.h"
#include "Shell.h"
#include "SideDigest.h"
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

namespace {

constexpr UINT WM_STARTHASH = WM_USER + 1;
constexpr UINT WM_HASHPROGRESS = WM_USER + 2;
constexpr UINT WM_CHECKPROGRESS = WM_USER + 3;
constexpr UINT WM_COMPAREPROGRESS = WM_USER + 4;
// From any of the three reads: its speed is worth saying again.
constexpr UINT WM_READSPEED = WM_USER + 5;

struct LinkEntry {
    const char* caption;
    const char* address;
};

// Pages that help someone who checks files against published digests. Entry k
// shows picture k of the image list.
constexpr LinkEntry Links[] = {
    {"RFC 1321: описание алгоритма MD5", "https://www.rfc-editor.org/rfc/rfc1321"},
    {"RFC 6151: MD5 и безопасность", "https://www.rfc-editor.org/rfc/rfc6151"},
    {"MD5 — статья в Википедии", "https://ru.wikipedia.org/wiki/MD5"},
    {"Контрольная сумма — Википедия", "https://ru.wikipedia.org/wiki/Контрольная_сумма"},
    {"Хеш-функция — Википедия", "https://ru.wikipedia.org/wiki/Хеш-функция"},
    {"Криптографическая хеш-функция — Википедия",
     "https://ru.wikipedia.org/wiki/Криптографическая_хеш-функция"},
    {"Коллизия хеш-функции — Википедия", "https://ru.wikipedia.org/wiki/Коллизия_хеш-функции"},
    {"CERT: MD5 уязвим к атакам на коллизии", "https://www.kb.cert.org/vuls/id/836068"},
    {"SHA-2 — Википедия", "https://ru.wikipedia.org/wiki/SHA-2"},
    {"RFC 6234: алгоритмы SHA", "https://www.rfc-editor.org/rfc/rfc6234"},
    {"Linux: команда md5sum (GNU coreutils)",
     "https://www.gnu.org/software/coreutils/manual/html_node/md5sum-invocation.html"},
    {"Ubuntu: как проверить MD5-сумму", "https://help.ubuntu.com/community/HowToMD5SUM"},
    {"Windows: Get-FileHash в PowerShell",
     "https://learn.microsoft.com/ru-ru/powershell/module/microsoft.powershell.utility/get-filehash"},
    {"Windows: certutil -hashfile",
     "https://learn.microsoft.com/ru-ru/windows-server/administration/windows-commands/certutil"},
    {"macOS и FreeBSD: команда md5", "https://man.freebsd.org/cgi/man.cgi?query=md5&sektion=1"},
};

const char* const LinkImages[] = {
    "links/l00_rfc1321.svg",        "links/l01_rfc6151.svg",      "links/l02_wiki_md5.svg",
    "links/l03_wiki_checksum.svg",  "links/l04_wiki_hash.svg",    "links/l05_wiki_crypto.svg",
    "links/l06_wiki_collision.svg", "links/l07_cert_vu.svg",      "links/l08_wiki_sha2.svg",
    "links/l09_rfc6234.svg",        "links/l10_md5sum.svg",       "links/l11_ubuntu_howto.svg",
    "links/l12_getfilehash.svg",    "links/l13_certutil.svg",     "links/l14_md5_bsd_macos.svg",
};
static_assert(std::size(Links) == std::size(LinkImages));

// Text that is not a digest is muted, so that it does not pass for one: a
// failed job's reason in the label, and the read's speed above it. Grey, a
// little towards the window's blue.
constexpr TColor MutedColor(96, 96, 112);

const char* const CopyHint = "двойной щелчёк - копировать в буфер";


}  // namespace

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    SetName("MainForm");
    SetCaption("Quorvel");
    SetBorder(TFormBorderStyle::bsSingle, {.SystemMenu = true, .Minimize = true, .Maximize = false});
    SetClientSize(374, 332);
    SetLeft(198);
    SetTop(117);
    SetColor(TColor(217, 217, 234));
    SetFont("MS Sans Serif", 11);
    SetIcon("quorvel.svg");

    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->Filter = "Все файлы (*.*)|*.*";

    MdLabel = new TLabel(this);
    MdLabel->SetName("MdLabel");
    MdLabel->SetBounds(93, 15, 273, 20);
    MdLabel->SetAlignment(TAlignment::taCenter);
    MdLabel->SetFont("Arial", 15);
    MdLabel->SetFontColor(clNavy);
    MdLabel->SetShowHint(true);
    MdLabel->OnDblClick = [this](TObject* s) { MdLabelDblClick(s); };
    MdLabel->OnMouseEnter = [this](TObject* s) { MdLabelMouseEnter(s); };
    MdLabel->OnMouseLeave = [this](TObject* s) { MdLabelMouseLeave(s); };

    // The digest fills the label's width at its font (32 digits in 15 px
    // Arial take up to 267 of its 273 pixels), and the button and the list
    // leave no room beside it. So the mark sits in the free strip above the
    // label, its right edge at the label's, over the digest's last digits.
    DigestMark = new TImage(this);
    DigestMark->SetName("DigestMark");
    DigestMark->SetBounds(354, 2, 12, 12);
    DigestMark->Hide();

    // The rest of that strip, left of the mark, says how fast a read goes,
    // in the window's small text (the button's and the list's 11 px) and
    // muted: the label's caption keeps the percentage, and the hint shows
    // the same only to whoever points at the label. It takes nothing: no
    // double-click handler, no hint.
    SpeedLabel = new TLabel(this);
    SpeedLabel->SetName("SpeedLabel");
    SpeedLabel->SetBounds(93, 1, 257, 13);
    SpeedLabel->SetAlignment(TAlignment::taCenter);
    SpeedLabel->SetFont("Arial", 11);
    SpeedLabel->SetFontColor(MutedColor);

    StartBt = new TSpeedButton(this);
    StartBt->SetName("StartBt");
    StartBt->SetBounds(8, 10, 80, 25);
    StartBt->SetCaption("Открыть");
    StartBt->SetGlyph("open.svg");
    StartBt->OnClick = [this](TObject* s) { StartBtClick(s); };
    StartBt->SetShortCut('O', ssCtrl);

    ImageList = new TImageList(16, 16, this);
    ImageList->SetName("ImageList");
    for (const char* picture : LinkImages)
        ImageList->AddResource(picture);

    ProdList = new TListView(this);
    ProdList->SetName("ProdList");
    ProdList->SetBounds(8, 44, 358, 280);
    ProdList->SetColumn("Полезные ссылки", 354);
    ProdList->SetSmallImages(ImageList);
    ProdList->SetColor(TColor(231, 231, 241));
    ProdList->SetHint("Щёлкните дважды по выбранному пункту, чтобы открыть страницу в браузере");
    ProdList->SetShowHint(true);
    for (int k = 0; k < static_cast<int>(std::size(Links)); ++k)
        ProdList->AddItem(Links[k].caption, k, {Links[k].address});
    ProdList->OnSelectItem = [this](TObject* s, TListItem* item, bool selected) {
        ProdListSelectItem(s, item, selected);
    };
    ProdList->OnDblClick = [this](TObject* s) { ProdListDblClick(s); };
    ProdList->OnKeyDown = [this](TObject* s, TKey& key, TShiftState shift) { ProdListKeyDown(s, key, shift); };

    // The top row has no room left, so the About command sits at the right
    // end of the list's header row, the window's top right corner below the
    // label, where an info button is looked for; F1 runs it too.
    AboutBt = new TSpeedButton(this);
    AboutBt->SetName("AboutBt");
    AboutBt->SetGlyph(TAboutForm::CommandGlyph());
    AboutBt->SetFlat(true);
    AboutBt->SetHint("О программе");
    AboutBt->SetShowHint(true);
    AboutBt->SetShortCut(vkF1);
    AboutBt->OnClick = [this](TObject* s) { AboutClick(s); };
    PinToHeaderEnd(AboutBt, ProdList);
    ProdList->SetFocus();

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    // The window's keys act wherever the focus is, before the list's own.
    KeyPreview = true;
    OnKeyDown = [this](TObject* s, TKey& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnDragFiles = [this](TObject* s, const std::vector<std::string>& paths) { return FormDragFiles(s, paths); };
    OnDropFiles = [this](TObject* s, const std::vector<std::string>& paths) { FormDropFiles(s, paths); };
    SetAcceptFiles(true);
    FClipboardWatch = std::make_unique<TClipboardWatch>([this] { ClipboardChanged(); });
    DoCreate();
    ClipboardChanged();
}

TMainForm::~TMainForm()
{
    // However the window goes, its workers are let go: they touch nothing of
    // the window from here on, and the thread layer frees them once they end.
    AbandonWorker();
    AbandonCheck();
    AbandonCompare();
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
    AbandonCheck();
    AbandonCompare();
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
    case WM_CHECKPROGRESS:
        WMCheckProgress(Message);
        break;
    case WM_COMPAREPROGRESS:
        WMCompareProgress(Message);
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
    FVerdict.Clear();
    DigestMark->Hide();
    DigestMark->SetAccessibleName("");
    FClipboardRead.Cancel();
    FollowSpeed(TSpeedRead::srNone);
}

void TMainForm::CheckAgainstClipboard()
{
    // The clipboard's owner is another program, which may answer slowly or
    // never: the window goes on meanwhile, and a read that fails or takes too
    // long marks nothing. A new job, a stop or a failure drops the answer.
    const std::string digest = MdLabel->Caption();
    FClipboardRead.Start([this, digest](const std::optional<std::string>& held) {
        if (held && FDigestShown && !FBusy && MdLabel->Tag > 0 && MdLabel->Caption() == digest)
            CheckClipboardText(*held);
    });
}

void TMainForm::CheckClipboardText(const std::string& held)
{
    // A SHA digest of a kind the job did not compute is checked once the
    // file has been read for it.
    const auto found = FindDigest(held);
    if (found && ShaAlgorithmOf(found->Kind) && !ComputedDigests().contains(found->Kind)) {
        StartCheckRead(found->Kind, held);
        return;
    }
    // Any other digest makes a running check's answer moot.
    if (found)
        StopCheckRead();
    ShowClipboardCheck(held);
}

void TMainForm::ShowClipboardCheck(const std::string& held)
{
    if (FLastCopied && held == *FLastCopied)
        return;
    const auto found = FindDigest(held);
    if (!found)
        return;
    if (const auto saying = ClipboardSaying(*found, ComputedDigests()))
        FVerdict.Say(*saying);
    ShowVerdict();
}

TComputedDigests TMainForm::ComputedDigests() const
{
    return FFileDat ? ::ComputedDigests(*FFileDat) : TComputedDigests{};
}

void TMainForm::ShowChecksumFiles()
{
    if (!FJobPlan)
        return;
    for (const TSaying& saying : ChecksumFileSayings(FJobPlan->Listed, ComputedDigests()))
        FVerdict.Say(saying);
    ShowVerdict();
}

void TMainForm::ShowVerdict()
{
    std::string hint = CopyHint;
    for (const std::string& line : FVerdict.Lines())
        hint += "\n" + line;
    MdLabel->SetHint(hint);
    if (!FVerdict.Judged()) {
        DigestMark->Hide();
        DigestMark->SetAccessibleName("");
        return;
    }
    DigestMark->LoadPicture(FVerdict.Agrees() ? "mark/match.svg" : "mark/mismatch.svg");
    DigestMark->Show();
    // A screen reader says the verdict for the mark, each source's line.
    std::string spoken;
    for (const std::string& line : FVerdict.Lines())
        spoken += (spoken.empty() ? "" : "; ") + line;
    DigestMark->SetAccessibleName(spoken);
}

void TMainForm::ClipboardChanged()
{
    ++FClipboardChanges;
    // An owner answers one request after another, a slow one slowly: a
    // change while the last one is still read is read once that one has its
    // answer (or has given up), so that the answer on its way is not dropped
    // for a second request queued behind it.
    if (FClipboardWatchRead.Pending()) {
        FClipboardChangedMeanwhile = true;
        return;
    }
    ReadClipboardChange();
}

void TMainForm::ReadClipboardChange()
{
    FClipboardChangedMeanwhile = false;
    FClipboardWatchRead.Start([this](const std::optional<std::string>& held) {
        const auto found = held ? FindDigest(*held) : std::nullopt;
        FClipboardKind = found ? std::optional(found->Kind) : std::nullopt;
        // A digest copied after the job ended is checked at once.
        if (held && FDigestShown && !FBusy && MdLabel->Tag > 0)
            CheckClipboardText(*held);
        if (FClipboardChangedMeanwhile)
            ReadClipboardChange();
    });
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
    if (FCheckThread || FCompareThread) {
        StopCheckRead();
        StopCompareRead();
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
    AbandonCheck();
    AbandonCompare();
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
        // same read. The files are looked at on the worker's thread: a slow
        // file system holds up the job, never the window.
        if (const auto algorithm = FClipboardKind ? ShaAlgorithmOf(*FClipboardKind) : std::nullopt)
            thread->FSideAlgorithms.push_back(*algorithm);
        auto plan = std::make_shared<TJobPlan>();
        FJobPlan = plan;
        // The path as the worker makes it, so that the plan names another
        // file only when it reads another.
        const std::string path = FFileDat->FilePath.empty()
                                     ? FFileDat->FileName
                                     : IncludeTrailingPathDelimiter(FFileDat->FilePath) + FFileDat->FileName;
        thread->FPlanRead = [plan, path, second = std::exchange(FSecondFile, std::nullopt)] {
            *plan = second ? PlanJob(path, *second) : PlanJob(path);
            return CMd5Thread::TReadPlan{plan->Read, plan->Algorithms()};
        };
        thread->FShowDigest = [this] { ShowDigest(); };
        thread->SetPriority(TThreadPriority::tpLower);
        thread->FreeOnTerminate = true;
        thread->OnTerminate = [this](TThread* sender) { HashThreadTerminate(sender); };
        FJobStarted = std::chrono::steady_clock::now();
        thread->Resume();
        FollowSpeed(TSpeedRead::srJob);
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
        MdLabel->SetHint(ShowSpeed(TSpeedRead::srJob, FHashThread, FJobStarted));
}

void TMainForm::ShowDigest()
{
    const TFileDat* fileDat = FHashThread ? FHashThread->FFileDat.get() : FFileDat.get();
    // A later read for this digest's file reads the file the job read.
    FHashedIdentity = FHashThread ? std::optional(FHashThread->FIdentity) : std::nullopt;
    MdLabel->SetCaption(fileDat->MD5Str);
    FDigestShown = true;
    LeaveSpeed(TSpeedRead::srJob);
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
    ShowChecksumFiles();
    CheckAgainstClipboard();
    if (FJobPlan && FJobPlan->CompareWith)
        StartCompareRead(*FJobPlan->CompareWith);
}

void TMainForm::AbandonWorker()
{
    // A start still on its way is called off with the job it would start.
    FStartPending = false;
    if (!FBusy || !FHashThread)
        return;
    LetGo(FHashThread);
    FBusy = false;
}

void TMainForm::StartCheckRead(TDigestKind kind, const std::string& held)
{
    const auto algorithm = ShaAlgorithmOf(kind);
    if (!algorithm || !FFileDat)
        return;
    if (FCheckThread && FCheckKind == kind) {
        FCheckHeld = held;
        return;
    }
    AbandonCheck();
    auto checkDat = std::make_shared<TFileDat>();
    checkDat->FileName = FFileDat->FileName;
    checkDat->FilePath = FFileDat->FilePath;
    FCheckStarted = std::chrono::steady_clock::now();
    const std::string reading = CheckReading(kind);
    try {
        FCheckThread = StartRead(checkDat, WM_CHECKPROGRESS, false, *algorithm, FHashedIdentity,
                                 [this](TThread* sender) { CheckThreadTerminate(sender); });
    } catch (...) {
        // Its line says why, and judges nothing.
        if (!OutOfRoom(std::current_exception()))
            throw;
        SayReading(TSource::Clipboard(), reading, OutOfMemoryText);
        return;
    }
    FCheckDat = std::move(checkDat);
    FCheckKind = kind;
    FCheckHeld = held;
    FollowSpeed(TSpeedRead::srCheck);
    UpdateStartCaption();
    SayReading(TSource::Clipboard(), reading, "0%");
}

void TMainForm::WMCheckProgress(TMessage& Message)
{
    // A report of a check let go since then says nothing.
    if (!FCheckThread || !FCheckKind)
        return;
    const auto percent = static_cast<std::int32_t>(Message.WParam);
    SayReading(TSource::Clipboard(), CheckReading(*FCheckKind),
               std::to_string(percent) + "%");
    ShowSpeed(TSpeedRead::srCheck, FCheckThread, FCheckStarted);
}

void TMainForm::CheckThreadTerminate(TThread* Sender)
{
    if (!FCheckThread)
        return;
    FCheckThread = nullptr;
    LeaveSpeed(TSpeedRead::srCheck);
    UpdateStartCaption();
    const TDigestKind kind = *FCheckKind;
    const auto computed = FCheckDat->ShaDigests.find(kind);
    if (computed != FCheckDat->ShaDigests.end() && !computed->second.empty() && FFileDat) {
        FFileDat->ShaDigests[kind] = computed->second;
        FVerdict.Forget(TSource::Clipboard());
        ShowClipboardCheck(FCheckHeld);
        ShowVerdict();
        return;
    }
    // The read failed: the line says why, and judges nothing.
    SayReading(TSource::Clipboard(), CheckReading(kind),
               FailureText(Sender ? Sender->FatalException() : nullptr));
}

CMd5Thread* TMainForm::StartRead(const std::shared_ptr<TFileDat>& record, UINT progressMsg, bool md5,
                                  TShaAlgorithm algorithm, const std::optional<TFileIdentity>& sameFileAs,
                                  std::function<void(TThread*)> onEnd)
{
    auto* thread = new CMd5Thread();
    try {
        thread->FSameFileAs = sameFileAs;
        thread->FProgressMsg = progressMsg;
        thread->FSpeedMsg = WM_READSPEED;
        thread->FProgressWnd = Handle();
        thread->FFileDat = record;
        thread->FMd5 = md5;
        thread->FSideAlgorithms = {algorithm};
        thread->SetPriority(TThreadPriority::tpLower);
        thread->FreeOnTerminate = true;
        thread->OnTerminate = std::move(onEnd);
        thread->Resume();
    } catch (...) {
        delete thread;
        throw;
    }
    return thread;
}

void TMainForm::LetGo(CMd5Thread*& worker)
{
    if (!worker)
        return;
    // The window never waits for a worker: its read or open may block for
    // as long as a file system pleases. The worker is told to stop,
    // interrupted, and left to the thread layer, which frees it once it has
    // ended; from here on it neither runs its end handler nor stores or shows
    // a digest, whatever point it has reached.
    worker->SetPriority(TThreadPriority::tpNormal);
    worker->Abandon();
    worker = nullptr;
}

void TMainForm::AbandonCheck()
{
    LetGo(FCheckThread);
}

void TMainForm::StopCheckRead()
{
    StopRead(FCheckThread, TSource::Clipboard());
    LeaveSpeed(TSpeedRead::srCheck);
}

void TMainForm::StopRead(CMd5Thread*& worker, const TSource& source)
{
    if (!worker)
        return;
    LetGo(worker);
    UpdateStartCaption();
    FVerdict.Forget(source);
    if (FDigestShown && !FBusy && MdLabel->Tag > 0)
        ShowVerdict();
}

void TMainForm::StartCompareRead(const std::string& FileName)
{
    AbandonCompare();
    auto compareDat = std::make_shared<TFileDat>();
    compareDat->FileName = ExtractFileName(FileName);
    compareDat->FilePath = ExtractFilePath(FileName);
    FCompareStarted = std::chrono::steady_clock::now();
    const std::string reading = CompareReading(compareDat->FileName);
    try {
        FCompareThread = StartRead(compareDat, WM_COMPAREPROGRESS, true, TShaAlgorithm::saSha256, std::nullopt,
                                   [this](TThread* sender) { CompareThreadTerminate(sender); });
    } catch (...) {
        if (!OutOfRoom(std::current_exception()))
            throw;
        SayReading(TSource::SecondFile(), reading, OutOfMemoryText);
        return;
    }
    FCompareDat = std::move(compareDat);
    FollowSpeed(TSpeedRead::srCompare);
    UpdateStartCaption();
    SayReading(TSource::SecondFile(), reading, "0%");
}

void TMainForm::WMCompareProgress(TMessage& Message)
{
    if (!FCompareThread)
        return;
    const auto percent = static_cast<std::int32_t>(Message.WParam);
    SayReading(TSource::SecondFile(), CompareReading(FCompareDat->FileName), std::to_string(percent) + "%");
    ShowSpeed(TSpeedRead::srCompare, FCompareThread, FCompareStarted);
}

void TMainForm::CompareThreadTerminate(TThread* Sender)
{
    if (!FCompareThread)
        return;
    FCompareThread = nullptr;
    LeaveSpeed(TSpeedRead::srCompare);
    UpdateStartCaption();
    if (FCompareDat->MD5Str.empty() || !FFileDat) {
        SayReading(TSource::SecondFile(), CompareReading(FCompareDat->FileName),
                   FailureText(Sender ? Sender->FatalException() : nullptr));
        return;
    }
    FVerdict.Say(ComparisonSaying(ComputedDigests(), ::ComputedDigests(*FCompareDat)));
    ShowVerdict();
}

void TMainForm::AbandonCompare()
{
    LetGo(FCompareThread);
}

void TMainForm::StopCompareRead()
{
    StopRead(FCompareThread, TSource::SecondFile());
    LeaveSpeed(TSpeedRead::srCompare);
}

void TMainForm::WMReadSpeed(TMessage&)
{
    // Whichever read the line follows now says its speed as of now: a report
    // from a read let go since then says that of the read that took its
    // place, or nothing.
    switch (FSpeedRead) {
    case TSpeedRead::srJob:
        if (FBusy && !FDigestShown && FHashThread)
            MdLabel->SetHint(ShowSpeed(TSpeedRead::srJob, FHashThread, FJobStarted));
        break;
    case TSpeedRead::srCheck:
        if (FCheckThread)
            ShowSpeed(TSpeedRead::srCheck, FCheckThread, FCheckStarted);
        break;
    case TSpeedRead::srCompare:
        if (FCompareThread)
            ShowSpeed(TSpeedRead::srCompare, FCompareThread, FCompareStarted);
        break;
    case TSpeedRead::srNone:
        break;
    }
}

void TMainForm::FollowSpeed(TSpeedRead read)
{
    FSpeedRead = read;
    SpeedLabel->SetCaption("");
}

void TMainForm::LeaveSpeed(TSpeedRead read)
{
    if (FSpeedRead != read)
        return;
    // Only the two reads beside the digest on show run together.
    FollowSpeed(FCompareThread ? TSpeedRead::srCompare : FCheckThread ? TSpeedRead::srCheck : TSpeedRead::srNone);
}

std::string TMainForm::ShowSpeed(TSpeedRead read, const CMd5Thread* worker,
                                 std::chrono::steady_clock::time_point started)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string text = SpeedAndTimeLeft(worker->FBytesRead.load(std::memory_order_relaxed),
                                        worker->FReportedSize.load(std::memory_order_relaxed), seconds);
    if (FSpeedRead == read)
        SpeedLabel->SetCaption(text);
    return text;
}

void TMainForm::SayReading(const TSource& source, const std::string& reading, const std::string& state)
{
    FVerdict.Say(ReadingSaying(source, reading, state));
    ShowVerdict();
}

void TMainForm::UpdateStartCaption()
{
    StartBt->SetCaption(FBusy || FCheckThread || FCompareThread ? "Стоп" : "Открыть");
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
    FLastCopied = MdLabel->Caption();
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
            StopCheckRead();
            StopCompareRead();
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
