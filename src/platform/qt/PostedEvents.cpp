#include "PostedEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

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

#ifdef QUORVEL_TSAN
// Qt hands a posted event to the receiving thread under a lock of its own.
// The Qt libraries we link are not built with ThreadSanitizer, so it cannot
// see that lock, and every event built on a worker and read on the main
// thread would look like a race. The poster releases the event's address
// (PostEventToMainThread) and this filter, which sees every event of the main
// thread before its receiver does, acquires it: exactly the ordering Qt's
// lock provides, and nothing more. An event that is never delivered is
// deleted by Qt only after a lock our own code also takes (the handle table's
// mutex, the request queue's mutex), which the sanitizer does see.
class PostedEventAcquirer final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        __tsan_acquire(event);
        return false;
    }
};

QPointer<PostedEventAcquirer> acquirer;

void installPostedEventAcquirer()
{
    QCoreApplication* app = QCoreApplication::instance();
    acquirer = new PostedEventAcquirer(app);
    app->installEventFilter(acquirer);
}
Q_COREAPP_STARTUP_FUNCTION(installPostedEventAcquirer)
#endif

}  // namespace

void PostEventToMainThread(QObject* receiver, QEvent* event)
{
#ifdef QUORVEL_TSAN
    // Before posting: the event may be handled, and deleted, before postEvent
    // returns.
    __tsan_release(event);
#endif
    QCoreApplication::postEvent(receiver, event);
}

void InstallApplicationEventFilter(QObject* filter)
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(filter);
#ifdef QUORVEL_TSAN
    // Installing it again moves it to the front.
    if (acquirer)
        app->installEventFilter(acquirer);
#endif
}
