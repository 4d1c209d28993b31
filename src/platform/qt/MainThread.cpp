// The main thread under Qt: the thread of the application object, woken for
// Synchronize requests by an event posted to a small object of its own.

#include "MainThread.h"

#include "PostedEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

std::thread::id mainThreadId;

class WakeUpEvent final : public QEvent {
public:
    explicit WakeUpEvent(std::uint64_t requestId) : QEvent(eventType()), requestId(requestId) {}
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    const std::uint64_t requestId;
};

class Waker;
std::mutex wakerMutex;
Waker* waker = nullptr;  // guarded by wakerMutex

class Waker final : public QObject {
public:
    using QObject::QObject;
    ~Waker() override
    {
        std::lock_guard lock(wakerMutex);
        waker = nullptr;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != WakeUpEvent::eventType())
            return QObject::event(e);
        MainThread::ServeWakeUp(static_cast<WakeUpEvent*>(e)->requestId);
        return true;
    }
};

void createWaker()
{
    mainThreadId = std::this_thread::get_id();
    std::lock_guard lock(wakerMutex);
    waker = new Waker(QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(createWaker)

}  // namespace

bool MainThread::IsCurrent()
{
    return std::this_thread::get_id() == mainThreadId;
}

void MainThread::PostWakeUp(std::uint64_t requestId)
{
    // Without an application object nothing would handle the event; WaitFor
    // still serves the request.
    std::lock_guard lock(wakerMutex);
    if (waker)
        PostEventToMainThread(waker, new WakeUpEvent(requestId));
}

void MainThread::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                      const std::function<bool()>& ready, std::thread&)
{
    changed.wait(lock, ready);
}
