// Posted messages over Qt's event queue: each handle is a small object on the
// main thread, and each message one event posted to it.

#include "Messages.h"

#include "MessageEvent.h"
#include "PostedEvents.h"

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

class HandleReceiver final : public QObject {
public:
    explicit HandleReceiver(TWndMethod method) : m_method(std::make_shared<TWndMethod>(std::move(method))) {}

    // Set when the handle is released while its method runs: the object goes
    // once the method has returned.
    bool released = false;

    bool event(QEvent* e) override
    {
        if (e->type() != TMessageEvent::eventType())
            return QObject::event(e);
        if (released)
            return true;
        // The method may release the handle, and with it this object's copy.
        const std::shared_ptr<TWndMethod> method = m_method;
        TMessage message = static_cast<TMessageEvent*>(e)->Message;
        ++m_running;
        (*method)(message);
        --m_running;
        if (released && m_running == 0)
            deleteLater();
        return true;
    }
    bool running() const { return m_running > 0; }

private:
    std::shared_ptr<TWndMethod> m_method;
    int m_running = 0;
};

std::mutex handlesMutex;
std::unordered_map<HWND, HandleReceiver*> handles;
std::uintptr_t lastHandle = 0;

}  // namespace

TMessageEvent::TMessageEvent(const TMessage& message) : QEvent(eventType()), Message(message) {}

QEvent::Type TMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HWND AllocateHWnd(TWndMethod method)
{
    auto* receiver = new HandleReceiver(std::move(method));
    std::lock_guard lock(handlesMutex);
    // Numbers, never reused, so that a released handle stays unknown.
    const HWND handle = reinterpret_cast<HWND>(++lastHandle);
    handles.emplace(handle, receiver);
    return handle;
}

void DeallocateHWnd(HWND handle)
{
    HandleReceiver* receiver = nullptr;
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
    if (receiver->running())
        receiver->released = true;  // it deletes itself once its method returns
    else
        delete receiver;
}

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The lock is held across the posting so that the receiver cannot be
    // released (and deleted) between the look-up and the posting.
    std::lock_guard lock(handlesMutex);
    const auto it = handles.find(handle);
    if (it == handles.end())
        return false;
    PostEventToMainThread(it->second, new TMessageEvent(TMessage{msg, wParam, lParam}));
    return true;
}
