#pragma once
// The About window: the product's name, its version line and two lines about
// it, buttons that have the desktop open the home page, an e-mail to the
// maker and the donation page, and a close button. The main window makes a new
// one for each showing; it frees itself once closed. It has no title bar and
// is moved by dragging its background.

#include "ExtCtrls.h"
#include "Form.h"

#include <string>

class TLabel;
class TSpeedButton;

class TAboutForm : public TForm {
public:
    // The owner is the window that shows it; the About window stays in front
    // of it and goes with it.
    explicit TAboutForm(TComponent* owner);

    TPanel* BakPanel = nullptr;
    TBevel* Bevel2 = nullptr;
    TLabel* ProdNameLabel = nullptr;
    TLabel* InfoLabel = nullptr;
    TSpeedButton* CloseBt = nullptr;
    TImage* IconImage = nullptr;
    TSpeedButton* WebBt = nullptr;
    TSpeedButton* DonateBt = nullptr;
    TSpeedButton* EmailBt = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
    void CloseBtClick(TObject* Sender);
    void WebBtClick(TObject* Sender);
    void EmailBtClick(TObject* Sender);
    void DonateBtClick(TObject* Sender);
    void BakPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // The picture for the control that opens the About window.
    static std::string CommandGlyph();

private:
    // Sizes the window to its texts and places the controls.
    void Arrange();
};
