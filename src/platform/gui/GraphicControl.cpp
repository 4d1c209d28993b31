// What a control that paints itself asks of the window that hosts it.

#include "GraphicControl.h"

#include "hooks/GraphicControlHooks.h"

void TGraphicControl::Invalidate()
{
    GraphicControlHooks::Invalidate(*this);
}

void TGraphicControl::TextChanged()
{
    GraphicControlHooks::TextChanged(*this);
}
