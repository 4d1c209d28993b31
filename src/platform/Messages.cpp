#include "Messages.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>
#include <unordered_map>

#if defined(__SANITIZE_THREAD__)
#define QUORVEL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVEL_TSAN 1
#endif
#endif
#ifdef QUORVEL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

std::mutex handlesMutex;
std::unordered_map<HWND, QObject*> handles;
HWND lastHandle = 0;

#ifdef QUORVEL_TSAN
// Qt hands a posted event to the receiving thread under a lock of its own.
// The Qt libraries we link are not built with ThreadSanitizer, so it cannot
// see that lock, and every event built on a worker and read on the main
// thread would look like a race. The poster releases the event's address
// (PostEventToMainThread) and this filter, which sees every event of the main
// thread before its receiver does, acquires it: exactly the ordering Qt's
// lock provides, and nothing more. An event that is never delivered is
// deleted by Qt only after a lock our own code also takes (handlesMutex, the
// request queue's mutex), which the sanitizer does see.
class PostedEventAcquirer final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        __tsan_acquire(event);
        return false;
    }
};

void installPostedEventAcquirer()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new PostedEventAcquirer(app));
}
Q_COREAPP_STARTUP_FUNCTION(installPostedEventAcquirer)
#endif

}  // namespace

TMessageEvent::TMessageEvent(const TMessage& message) : QEvent(eventType()), Message(message) {}

QEvent::Type TMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HWND AllocateHWnd(QObject* receiver)
{
    std::lock_guard lock(handlesMutex);
    const HWND handle = ++lastHandle;
    handles.emplace(handle, receiver);
    return handle;
}

void DeallocateHWnd(HWND handle)
{
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(handlesMutex);
        const auto it = handles.find(handle);
        if (it == handles.end())
            return;
        receiver = it->second;
        handles.erase(it);
    }
    // No new message can reach the receiver now; drop the ones on their way.
    QCoreApplication::removePostedEvents(receiver, TMessageEvent::eventType());
}

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The lock is held across postEvent so that the receiver cannot be released
    // (and then destroyed) between the look-up and the posting.
    std::lock_guard lock(handlesMutex);
    const auto it = handles.find(handle);
    if (it == handles.end())
        return false;
    PostEventToMainThread(it->second, new TMessageEvent(TMessage{msg, wParam, lParam}));
    return true;
}

void PostEventToMainThread(QObject* receiver, QEvent* event)
{
#ifdef QUORVEL_TSAN
    // Before posting: the event may be handled, and deleted, before postEvent
    // returns.
    __tsan_release(event);
#endif
    QCoreApplication::postEvent(receiver, event);
}
