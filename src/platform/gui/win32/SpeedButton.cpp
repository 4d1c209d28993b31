// A shortcut's click: at once, as the buttons here click.

#include "SpeedButton.h"
#include "hooks/SpeedButtonHooks.h"

void SpeedButtonHooks::ShortCutClick(TSpeedButton& button)
{
    button.Click();
}
