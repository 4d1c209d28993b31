/*
 * Marks the control as placed by rule before the platform's hook pins it.
 */
#include "HeaderPin.h"

#include "Controls.h"
#include "hooks/HeaderPinHooks.h"

void PinToHeaderEnd(TControl* control, TListView* list)
{
    if (!control || !list)
        return;
    control->SetPlacedByRule(true);
    HeaderPinHooks::Pin(*control, *list);
}
