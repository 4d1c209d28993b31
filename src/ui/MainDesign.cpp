// The main window as designed: its controls, their places, fonts, pictures
// and handlers, and the links it lists. What the window does is in main.cpp.

#include "main.h"
#include "MainLook.h"

#include "ExtCtrls.h"
#include "HeaderPin.h"
#include "ImageList.h"
#include "Label.h"
#include "ListView.h"
#include "OpenDialog.h"
#include "SpeedButton.h"
#include "about.h"

#include <iterator>

using namespace MainLook;

namespace {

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
    DoCreate();
    FClipboard = std::make_unique<TClipboardFollow>(FSession);
}
