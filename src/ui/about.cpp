#include "about.h"

#include "AboutTexts.h"
#include "Application.h"
#include "CodeCript.h"
#include "Cp1251.h"
#include "Label.h"
#include "Shell.h"
#include "SpeedButton.h"
#include "SystemMove.h"

#include <algorithm>
#include <string>

namespace {

constexpr TColor clBackground(217, 217, 234);

constexpr int MinWidth = 320;
constexpr int Margin = 14;
constexpr int CloseSide = 20;
constexpr int TargetSide = 26;

// Stored texts decode to Windows-1251 bytes; the window shows UTF-8.
std::string Decoded(const char* stored)
{
    return FromCp1251(DecodeString(stored));
}

// The target is decoded afresh at each click, where it is used.
void OpenStoredTarget(const char* stored)
{
    Application->ProcessMessages();
    ShellOpen(Decoded(stored));
}

TSpeedButton* MakeGlyphButton(TWinControl* parent, const char* name, const char* glyph, int side)
{
    auto* button = new TSpeedButton(parent);
    button->SetName(name);
    button->SetBounds(0, 0, side, side);
    button->SetGlyph(glyph);
    button->SetGlyphSize(side - 6);
    button->SetFlat(true);
    button->SetShowHint(true);
    return button;
}

}  // namespace

TAboutForm::TAboutForm(TComponent* owner) : TForm(owner)
{
    SetName("AboutForm");
    SetCaption("Quorvel");
    // With no frame, the background is the window's handle.
    SetBorder(TFormBorderStyle::bsNone, {.SystemMenu = false, .Minimize = false, .Maximize = false});
    SetPosition(TPosition::poOwnerFormCenter);
    SetColor(clBackground);
    SetFont("MS Sans Serif", 11);

    BakPanel = new TPanel(this);
    BakPanel->SetName("BakPanel");
    BakPanel->SetColor(clBackground);
    BakPanel->SetBevelOuter(TPanelBevel::bvRaised);
    BakPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        BakPanelMouseDown(s, b, sh, x, y);
    };

    Bevel2 = new TBevel(BakPanel);
    Bevel2->SetName("Bevel2");
    Bevel2->SetShape(TBevelShape::bsTopLine);
    Bevel2->SetStyle(TBevelStyle::bsLowered);

    ProdNameLabel = new TLabel(BakPanel);
    ProdNameLabel->SetName("ProdNameLabel");
    ProdNameLabel->SetFont("Arial", 24, true);
    ProdNameLabel->SetFontColor(clNavy);
    ProdNameLabel->SetLayout(TTextLayout::tlCenter);

    InfoLabel = new TLabel(BakPanel);
    InfoLabel->SetName("InfoLabel");
    InfoLabel->SetFontColor(clNavy);

    CloseBt = MakeGlyphButton(BakPanel, "CloseBt", "about/close.svg", CloseSide);
    CloseBt->OnClick = [this](TObject* s) { CloseBtClick(s); };

    IconImage = new TImage(BakPanel);
    IconImage->SetName("IconImage");
    IconImage->LoadPicture("quorvel.svg");

    WebBt = MakeGlyphButton(BakPanel, "WebBt", "about/web.svg", TargetSide);
    WebBt->OnClick = [this](TObject* s) { WebBtClick(s); };
    DonateBt = MakeGlyphButton(BakPanel, "DonateBt", "about/donate.svg", TargetSide);
    DonateBt->OnClick = [this](TObject* s) { DonateBtClick(s); };
    EmailBt = MakeGlyphButton(BakPanel, "EmailBt", "about/email.svg", TargetSide);
    EmailBt->OnClick = [this](TObject* s) { EmailBtClick(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    OnKeyDown = [this](TObject* s, TKey& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    DoCreate();

    // Placed once the texts are in, so that the window fits them in whatever
    // font the desktop gives for ours; again on a screen of another density,
    // where the text's size does not follow the scale exactly.
    Arrange();
    OnAfterMonitorDpiChanged = [this](TObject*) { Arrange(); };
}

void TAboutForm::Arrange()
{
    int infoWidth = 0;
    int infoHeight = 0;
    InfoLabel->GetPreferredSize(infoWidth, infoHeight);
    const int w = std::max(MinWidth, infoWidth + 2 * Margin);
    const int infoTop = 80;
    const int row = infoTop + infoHeight + 12;
    const int h = row + TargetSide + 10;

    SetClientSize(w, h);
    BakPanel->SetBounds(0, 0, w, h);
    IconImage->SetBounds(Margin, 12, 48, 48);
    ProdNameLabel->SetBounds(76, 20, w - 76 - CloseSide - 8, 32);
    CloseBt->SetBounds(w - CloseSide - 6, 6, CloseSide, CloseSide);
    Bevel2->SetBounds(Margin, 70, w - 2 * Margin, 2);
    InfoLabel->SetBounds(Margin, infoTop, w - 2 * Margin, infoHeight);
    // The targets sit bottom right, in the order the eye reads them.
    const int right = w - Margin;
    WebBt->SetBounds(right - 3 * TargetSide - 8, row, TargetSide, TargetSide);
    EmailBt->SetBounds(right - 2 * TargetSide - 4, row, TargetSide, TargetSide);
    DonateBt->SetBounds(right - TargetSide, row, TargetSide, TargetSide);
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
    InfoLabel->SetCaption(FromCp1251(info));

    WebBt->SetHint("Visit our home page");
    EmailBt->SetHint("Send us your comments or suggestions");
    DonateBt->SetHint("Support " + Decoded(AboutTexts::ProdName) + " today!");
}

void TAboutForm::FormKeyDown(TObject*, TKey& Key, TShiftState Shift)
{
    // With no title bar, Escape is the keyboard's way out, as in any dialog.
    if (Key == vkEscape && Shift == 0) {
        Key = vkNone;
        CloseBtClick(CloseBt);
    }
}

void TAboutForm::FormClose(TObject*, TCloseAction& Action)
{
    Action = TCloseAction::caFree;
}

void TAboutForm::CloseBtClick(TObject*)
{
    Close();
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

void TAboutForm::BakPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button != TMouseButton::mbLeft)
        return;
    BeginSystemMove(dynamic_cast<TControl*>(Sender));
}

std::string TAboutForm::CommandGlyph()
{
    return "about/info.svg";
}
