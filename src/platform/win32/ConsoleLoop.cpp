#include "ConsoleLoop.h"

#include "WinApi.h"

void ServeMainThreadUntil(const std::function<bool()>& done)
{
    while (!done()) {
        // Woken by the next message; the bound only lets done() be asked
        // again should it turn true by other means.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
