#pragma once
// What a toolkit does for a panel: its native window fills itself with the
// panel's colour and draws the edge the panel asks for.

#include "ExtCtrls.h"

namespace PanelHooks {

void ApplyColor(TPanel& panel);
void ApplyBevel(TPanel& panel);

}  // namespace PanelHooks
