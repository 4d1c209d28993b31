// The platform-free part of the form: what closing does.

#include "Form.h"

#include "Application.h"

TCloseAction TForm::DoClose()
{
    TCloseAction action = TCloseAction::caHide;
    if (OnClose && !CallHandler([&] { OnClose(this, action); }))
        action = TCloseAction::caNone;
    return action;
}

void TForm::DoClosed(bool endsModalShow)
{
    if (endsModalShow && ModalResult == mrNone)
        ModalResult = mrCancel;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}
