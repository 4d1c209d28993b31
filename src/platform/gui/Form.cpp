// The platform-free part of the form: what closing does, and what a drop of
// files gets.

#include "Form.h"

#include "Application.h"
#include "hooks/ControlHooks.h"
#include "ImageList.h"
#include "ListView.h"
#include "SpeedButton.h"
#include "hooks/FormHooks.h"
#include "hooks/SpeedButtonHooks.h"

#include <algorithm>
#include <utility>
#include <vector>

HWND TForm::Handle() const
{
    return FormHooks::Handle(*this);
}

void TForm::SetCaption(const std::string& caption)
{
    m_caption = caption;
    FormHooks::ApplyCaption(*this);
}

void TForm::SetBorder(TFormBorderStyle style, TBorderIcons icons)
{
    m_borderStyle = style;
    m_borderIcons = icons;
    FormHooks::ApplyBorder(*this);
}

void TForm::SetClientSize(int width, int height)
{
    FormHooks::ApplyClientSize(*this, ScaleToScreen(width), ScaleToScreen(height));
}

int TForm::ClientWidth() const
{
    return ScaleFromScreen(FormHooks::ClientSize(*this).Width);
}

int TForm::ClientHeight() const
{
    return ScaleFromScreen(FormHooks::ClientSize(*this).Height);
}

void TForm::DoDpiChanged(int pixelsPerInch, const std::optional<TRect>& suggestedFrame)
{
    if (pixelsPerInch <= 0)
        return;
    if (pixelsPerInch == m_pixelsPerInch) {
        if (suggestedFrame)
            ControlHooks::ApplyBounds(*this, *suggestedFrame);
        return;
    }
    // The layout as it stands, read at the old density: a length scaled and
    // taken back is the same, so this is the layout as it was given.
    struct Placed {
        TControl* control;
        int left, top, width, height;
    };
    std::vector<Placed> placed;
    std::vector<TImageList*> imageLists;
    std::vector<TListView*> lists;
    ForEachOwned([&](TComponent* component) {
        if (auto* control = dynamic_cast<TControl*>(component))
            placed.push_back({control, control->Left(), control->Top(), control->Width(), control->Height()});
        if (auto* images = dynamic_cast<TImageList*>(component))
            imageLists.push_back(images);
        if (auto* list = dynamic_cast<TListView*>(component))
            lists.push_back(list);
    });
    const int clientWidth = ClientWidth();
    const int clientHeight = ClientHeight();

    const bool growing = pixelsPerInch > m_pixelsPerInch;
    m_pixelsPerInch = pixelsPerInch;
    if (suggestedFrame)
        ControlHooks::ApplyBounds(*this, *suggestedFrame);
    if (!m_icon.empty())
        FormHooks::ApplyIcon(*this);
    const auto places = [&] {
        FormHooks::ApplyClientSize(*this, ScaleToScreen(clientWidth), ScaleToScreen(clientHeight));
        for (const Placed& p : placed)
            if (!p.control->PlacedByRule())
                p.control->SetBounds(p.left, p.top, p.width, p.height);
    };
    // What a list shows (its rows' height follows the font and the
    // pictures) and what is pinned to its header row (it follows the
    // header, whose height follows the font).
    const auto contents = [&] {
        for (TImageList* images : imageLists)
            images->SetPixelsPerInch(pixelsPerInch);
        for (TListView* list : lists)
            list->Rescaled();
        ControlHooks::ApplyFont(*this);
        for (const Placed& p : placed)
            ControlHooks::ApplyFont(*p.control);
    };
    // The larger places hold the content at every step: a list never finds
    // its rows too many for it on the way, which would leave it scroll bars
    // it does not need at either end.
    if (growing) {
        places();
        contents();
    } else {
        contents();
        places();
    }
    if (OnAfterMonitorDpiChanged)
        CallHandler([this] { OnAfterMonitorDpiChanged(this); });
}

void TForm::SetColor(TColor color)
{
    m_color = color;
    FormHooks::ApplyColor(*this);
}

void TForm::SetIcon(const std::string& resource)
{
    m_icon = resource;
    FormHooks::ApplyIcon(*this);
}

void TForm::SetAcceptFiles(bool accept)
{
    if (accept == m_acceptFiles)
        return;
    FormHooks::ApplyAcceptFiles(*this, accept);
    m_acceptFiles = accept;
}

void TForm::SetTaskbarProgress(TTaskbarProgress state, int percent)
{
    // Only the percentage of a task in progress counts; a failure fills the
    // bar.
    percent = state == TTaskbarProgress::tbpNormal ? std::clamp(percent, 0, 100)
              : state == TTaskbarProgress::tbpError ? 100
                                                    : 0;
    if (state == m_taskbarProgress && percent == m_taskbarPercent)
        return;
    m_taskbarProgress = state;
    m_taskbarPercent = percent;
    FormHooks::ApplyTaskbarProgress(*this);
}

TControl* TForm::ActiveControl() const
{
    // Only a control the window still holds: one freed since is forgotten.
    bool held = false;
    ForEachOwned([&](TComponent* component) { held = held || component == m_activeControl; });
    return held ? m_activeControl : nullptr;
}

void TForm::SetActiveControl(TControl* control)
{
    m_activeControl = control;
    if (control)
        ControlHooks::SetFocus(*control);
}

void TForm::DoDeactivate()
{
    if (TControl* focused = FormHooks::FocusedControl(*this))
        m_activeControl = focused;
}

bool TForm::DoActivate()
{
    TControl* control = ActiveControl();
    if (!control || !control->Visible())
        return false;
    ControlHooks::SetFocus(*control);
    return true;
}

void TForm::Close()
{
    FormHooks::RequestClose(*this);
}

int TForm::ShowModal()
{
    ModalResult = mrNone;
    DoFirstShow();
    // A form freed while it was shown has no result to give but a cancel.
    if (!FormHooks::RunModal(*this))
        return mrCancel;
    return ModalResult;
}

void TForm::DoCreate()
{
    if (OnCreate)
        CallHandler([this] { OnCreate(this); });
}

void TForm::WndProc(TMessage&) {}

void TForm::DoMessage(TMessage& message)
{
    CallHandler([&] { WndProc(message); });
}

void TForm::DoFirstShow()
{
    if (std::exchange(m_shown, true) || m_position != TPosition::poOwnerFormCenter)
        return;
    TForm* owner = GetParentForm(dynamic_cast<TControl*>(Owner()));
    if (!owner)
        return;
    // It shows on its owner's screen, so it takes that screen's density
    // before it is measured.
    DoDpiChanged(owner->PixelsPerInch());
    // Both frames, as the desktop places them.
    const TRect around = ControlHooks::Bounds(*owner);
    const TRect frame = ControlHooks::Bounds(*this);
    const int left = around.Left + (around.Width() - frame.Width()) / 2;
    const int top = around.Top + (around.Height() - frame.Height()) / 2;
    ControlHooks::ApplyBounds(*this, TRect{left, top, left + frame.Width(), top + frame.Height()});
}

void TForm::DoCloseRequest()
{
    TCloseAction action = TCloseAction::caHide;
    if (OnClose && !CallHandler([&] { OnClose(this, action); }))
        action = TCloseAction::caNone;
    switch (action) {
    case TCloseAction::caNone:
        return;
    case TCloseAction::caMinimize:
        FormHooks::ApplyMinimized(*this);
        return;
    case TCloseAction::caHide:
    case TCloseAction::caFree:
        break;
    }
    const bool modalShow = FormHooks::ModalShowRunning(*this);
    if (modalShow && ModalResult == mrNone)
        ModalResult = mrCancel;
    const bool endsRun = Application && Application->MainForm() == this;
    // A released form may be gone once its backend has had its say.
    FormHooks::ApplyClosed(*this, modalShow, action == TCloseAction::caFree);
    if (endsRun)
        Application->Terminate();
}

TDropActions TForm::DoDragFiles(const std::optional<std::vector<std::string>>& paths, TDropActions offered)
{
    const TDropActions action = (offered & daCopy) ? daCopy : (offered & daLink) ? daLink : daNone;
    if (action == daNone || !paths || paths->empty() || !AcceptFiles() || !OnDragFiles || !FormTakesInput(this))
        return daNone;
    bool takes = false;
    if (!CallHandler([&] { takes = OnDragFiles(this, *paths); }))
        takes = false;
    return takes ? action : daNone;
}

TDropActions TForm::DoDropFiles(const std::optional<std::vector<std::string>>& paths, TDropActions offered)
{
    const TDropActions action = DoDragFiles(paths, offered);
    if (action != daNone && OnDropFiles)
        CallHandler([&] { OnDropFiles(this, *paths); });
    return action;
}

bool TForm::DoShortCut(TKey key, TShiftState shift)
{
    TSpeedButton* button = TSpeedButton::ShortCutTarget(this, key, shift & (ssShift | ssAlt | ssCtrl));
    if (!button)
        return false;
    SpeedButtonHooks::ShortCutClick(*button);
    return true;
}

bool TForm::DoKeyPreview(TKey key, TShiftState shift)
{
    return KeyPreview && FormTakesInput(this) && KeyUsedUp(OnKeyDown, this, key, shift);
}

bool TForm::DoKeyDown(TKey key, TShiftState shift)
{
    // With key preview OnKeyDown has seen the key already.
    return !KeyPreview && KeyUsedUp(OnKeyDown, this, key, shift);
}
