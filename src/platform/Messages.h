#pragma once
// Posted window messages: a worker thread hands a small message to a window
// that lives on the main thread, without waiting for it to be handled.
// A handle stands for a receiver until it is released; posting to a released
// or unknown handle fails quietly, as posting to a destroyed window does.

#include <QEvent>
#include <cstdint>

class QObject;

using HWND = std::uintptr_t;  // 0 is no window
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr UINT WM_USER = 0x0400;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

// The Qt event that carries one posted message to its receiver.
class TMessageEvent final : public QEvent {
public:
    explicit TMessageEvent(const TMessage& message);
    static QEvent::Type eventType();
    const TMessage Message;
};

// Gives the receiver a handle; call on the receiver's thread.
HWND AllocateHWnd(QObject* receiver);
// Releases the handle; messages still queued for the receiver are dropped.
void DeallocateHWnd(HWND handle);

// Queues the message for the handle's receiver and returns at once; safe from
// any thread. Returns false when the handle is unknown.
bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

// Queues a Qt event for a receiver that lives on the main thread; safe from
// any thread, and what every event that crosses threads goes through. It is
// QCoreApplication::postEvent, except that ThreadSanitizer builds also tell
// the sanitizer about the hand-over (see Messages.cpp).
void PostEventToMainThread(QObject* receiver, QEvent* event);
