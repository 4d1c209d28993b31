// The platform-free part of the form: what closing does, and what a drop of
// files gets.

#include "Form.h"

#include "Application.h"
#include "hooks/ControlHooks.h"
#include "SpeedButton.h"
#include "hooks/FormHooks.h"
#include "hooks/SpeedButtonHooks.h"

#include <utility>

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
    FormHooks::ApplyClientSize(*this, width, height);
}

int TForm::ClientWidth() const
{
    return FormHooks::ClientSize(*this).Width;
}

int TForm::ClientHeight() const
{
    return FormHooks::ClientSize(*this).Height;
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

void TForm::DoFirstShow()
{
    if (std::exchange(m_shown, true) || m_position != TPosition::poOwnerFormCenter)
        return;
    const TForm* owner = GetParentForm(dynamic_cast<TControl*>(Owner()));
    if (!owner)
        return;
    // Both frames, as the desktop places them.
    const TRect around = ControlHooks::Bounds(*owner);
    const TRect frame = ControlHooks::Bounds(*this);
    SetBounds(around.Left + (around.Width() - frame.Width()) / 2, around.Top + (around.Height() - frame.Height()) / 2,
              frame.Width(), frame.Height());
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
