// The platform-free part of the form: what closing does, and what a drop of
// files gets.

#include "Form.h"

#include "Application.h"

#include <utility>

void TForm::SetColor(TColor color)
{
    m_color = color;
    ApplyColor();
}

void TForm::DoCreate()
{
    if (OnCreate)
        CallHandler([this] { OnCreate(this); });
}

void TForm::WndProc(TMessage&) {}

bool TForm::DoFirstShow()
{
    const bool first = !std::exchange(m_shown, true);
    return first && m_position == TPosition::poOwnerFormCenter;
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
        ApplyMinimized();
        return;
    case TCloseAction::caHide:
    case TCloseAction::caFree:
        break;
    }
    const bool modalShow = ModalShowRunning();
    if (modalShow && ModalResult == mrNone)
        ModalResult = mrCancel;
    const bool endsRun = Application && Application->MainForm() == this;
    // A released form may be gone once its backend has had its say.
    ApplyClosed(modalShow, action == TCloseAction::caFree);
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

bool TForm::DoKeyPreview(TKey key, TShiftState shift)
{
    return KeyPreview && FormTakesInput(this) && KeyUsedUp(OnKeyDown, this, key, shift);
}

bool TForm::DoKeyDown(TKey key, TShiftState shift)
{
    // With key preview OnKeyDown has seen the key already.
    return !KeyPreview && KeyUsedUp(OnKeyDown, this, key, shift);
}
