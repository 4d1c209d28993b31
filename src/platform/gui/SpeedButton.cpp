// The platform-free part of the speed button: when a click reaches OnClick.

#include "SpeedButton.h"

#include "Application.h"
#include "Form.h"

void TSpeedButton::NotifyClick()
{
    if (!OnClick || m_inClick || !FormTakesInput(GetParentForm(this)))
        return;
    m_inClick = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_inClick};
    CallHandler([this] { OnClick(this); });
}
