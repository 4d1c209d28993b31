#include "SystemMove.h"

#include <QWidget>
#include <QWindow>

namespace {
TSystemMoveHook systemMoveHook;
}  // namespace

bool BeginSystemMove(QWidget* widget)
{
    if (!widget)
        return false;
    QWidget* window = widget->window();
    if (systemMoveHook)
        return systemMoveHook(window);
    QWindow* handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

void SetSystemMoveHook(TSystemMoveHook hook)
{
    systemMoveHook = std::move(hook);
}
