#include "HeaderPin.h"

#include "hooks/HeaderPinHooks.h"

void PinToHeaderEnd(TControl* control, TListView* list)
{
    if (control && list)
        HeaderPinHooks::Pin(*control, *list);
}
