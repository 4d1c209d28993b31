#include "Messages.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>
#include <unordered_map>

namespace {

std::mutex handlesMutex;
std::unordered_map<HWND, QObject*> handles;
HWND lastHandle = 0;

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
    QCoreApplication::postEvent(it->second, new TMessageEvent(TMessage{msg, wParam, lParam}));
    return true;
}
