#include "about.h"

#include "AboutTexts.h"
#include "Application.h"
#include "CodeCript.h"
#include "Cp1251.h"
#include "Label.h"
#include "Shell.h"
#include "SpeedButton.h"
#include "SystemMove.h"

#include <QFont>
#include <QKeyEvent>

#include <algorithm>

#include <string>

static void initAboutResources()
{
    // The pictures live in a static library; register them before first use.
    Q_INIT_RESOURCE(about);
}

namespace {

const QColor clBackground(217, 217, 234);
const QColor clNavy(0, 0, 128);

constexpr int MinWidth = 320;
constexpr int Margin = 14;
constexpr int CloseSide = 20;
constexpr int TargetSide = 26;

// Stored texts decode to Windows-1251 bytes; the window shows UTF-8.
QString Decoded(const char* stored)
{
    return QString::fromStdString(FromCp1251(DecodeString(stored)));
}

// The target is decoded afresh at each click, where it is used.
void OpenStoredTarget(const char* stored)
{
    Application->ProcessMessages();
    ShellOpen(Decoded(stored));
}

TSpeedButton* MakeGlyphButton(QWidget* parent, const char* name, const char* glyph, int side)
{
    auto* button = new TSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->resize(side, side);
    button->SetGlyph(QIcon(QString::fromLatin1(glyph)));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(side - 6, side - 6));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner) : TForm(owner)
{
    initAboutResources();

    setObjectName(QStringLiteral("AboutForm"));
    SetCaption(QStringLiteral("Quorvel"));
    // A dialog for the window manager (kept in front of its owner, no taskbar
    // entry of its own), with no frame: the background is its handle.
    SetBorder(TFormBorderStyle::bsNone, {.SystemMenu = false, .Minimize = false, .Maximize = false});
    setWindowFlag(Qt::Dialog);
    SetColor(clBackground);
    SetFont(QStringLiteral("MS Sans Serif"), 11);

    BakPanel = new TPanel(this);
    BakPanel->setObjectName(QStringLiteral("BakPanel"));
    BakPanel->SetColor(clBackground);
    BakPanel->SetBevelOuter(TPanelBevel::bvRaised);
    BakPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        BakPanelMouseDown(s, b, sh, x, y);
    };

    Bevel2 = new TBevel(BakPanel);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->SetShape(TBevelShape::bsTopLine);
    Bevel2->SetStyle(TBevelStyle::bsLowered);

    ProdNameLabel = new TLabel(BakPanel);
    ProdNameLabel->setObjectName(QStringLiteral("ProdNameLabel"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(24);
    nameFont.setBold(true);
    ProdNameLabel->setFont(nameFont);
    ProdNameLabel->SetFontColor(clNavy);

    InfoLabel = new TLabel(BakPanel);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    InfoLabel->SetFontColor(clNavy);

    CloseBt = MakeGlyphButton(BakPanel, "CloseBt", ":/about/close.svg", CloseSide);
    CloseBt->OnClick = [this](TObject* s) { CloseBtClick(s); };

    IconImage = new TImage(BakPanel);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->LoadPicture(QStringLiteral(":/about/icon.svg"));

    WebBt = MakeGlyphButton(BakPanel, "WebBt", ":/about/web.svg", TargetSide);
    WebBt->OnClick = [this](TObject* s) { WebBtClick(s); };
    DonateBt = MakeGlyphButton(BakPanel, "DonateBt", ":/about/donate.svg", TargetSide);
    DonateBt->OnClick = [this](TObject* s) { DonateBtClick(s); };
    EmailBt = MakeGlyphButton(BakPanel, "EmailBt", ":/about/email.svg", TargetSide);
    EmailBt->OnClick = [this](TObject* s) { EmailBtClick(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    DoCreate();

    // Placed once the texts are in, so that the window fits them in whatever
    // font the desktop gives for ours.
    Arrange();
    if (owner) {
        const QRect ownerFrame = owner->window()->frameGeometry();
        SetPosition(ownerFrame.center().x() - width() / 2, ownerFrame.center().y() - height() / 2);
    }
}

void TAboutForm::Arrange()
{
    const QSize info = InfoLabel->sizeHint();
    const int w = std::max(MinWidth, info.width() + 2 * Margin);
    const int infoTop = 80;
    const int row = infoTop + info.height() + 12;
    const int h = row + TargetSide + 10;

    SetClientSize(w, h);
    BakPanel->setGeometry(0, 0, w, h);
    IconImage->setGeometry(Margin, 12, 48, 48);
    ProdNameLabel->setGeometry(76, 20, w - 76 - CloseSide - 8, 32);
    CloseBt->move(w - CloseSide - 6, 6);
    Bevel2->setGeometry(Margin, 70, w - 2 * Margin, 2);
    InfoLabel->setGeometry(Margin, infoTop, w - 2 * Margin, info.height());
    // The targets sit bottom right, in the order the eye reads them.
    const int right = w - Margin;
    WebBt->move(right - 3 * TargetSide - 8, row);
    EmailBt->move(right - 2 * TargetSide - 4, row);
    DonateBt->move(right - TargetSide, row);
}

void TAboutForm::FormCreate(TObject*)
{
    ProdNameLabel->SetCaption(Decoded(AboutTexts::ProdName));

    // The caption keeps its CR LF pairs; the label shows each pair as one
    // line break.
    std::string info = "version 1.0 (build 010002)";
    info += "\r\n\r\n";
    info += DecodeString(AboutTexts::InfoLineA);
    info += "\r\n";
    info += DecodeString(AboutTexts::InfoLineB);
    InfoLabel->SetCaption(QString::fromStdString(FromCp1251(info)));

    WebBt->SetHint(QStringLiteral("Visit our home page"));
    EmailBt->SetHint(QStringLiteral("Send us your comments or suggestions"));
    DonateBt->SetHint(QStringLiteral("Support ") + Decoded(AboutTexts::ProdName) + QStringLiteral(" today!"));
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    // With no title bar, Escape is the keyboard's way out, as in any dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseBtClick(CloseBt);
        return;
    }
    TForm::keyPressEvent(event);
}

void TAboutForm::FormClose(TObject*, TCloseAction& Action)
{
    Action = TCloseAction::caFree;
}

void TAboutForm::CloseBtClick(TObject*)
{
    close();
}

void TAboutForm::WebBtClick(TObject*)
{
    OpenStoredTarget(AboutTexts::WebTarget);
}

void TAboutForm::EmailBtClick(TObject*)
{
    OpenStoredTarget(AboutTexts::EmailTarget);
}

void TAboutForm::DonateBtClick(TObject*)
{
    OpenStoredTarget(AboutTexts::DonateTarget);
}

void TAboutForm::BakPanelMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button != TMouseButton::mbLeft)
        return;
    BeginSystemMove(this);
}

QIcon TAboutForm::CommandGlyph()
{
    initAboutResources();
    return QIcon(QStringLiteral(":/about/info.svg"));
}
