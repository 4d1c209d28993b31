// Posted messages over the null queue: each handle is an entry of a table,
// and each message a task that looks its handle up when it runs, so that a
// message for a handle released meanwhile is dropped.

#include "Messages.h"

#include "NullQueue.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex handlesMutex;
// The method is shared with a message being handled, which keeps it alive
// when the method releases its own handle.
std::unordered_map<HWND, std::shared_ptr<TWndMethod>> handles;  // guarded by handlesMutex
std::uintptr_t lastHandle = 0;

void deliver(HWND handle, TMessage message)
{
    std::shared_ptr<TWndMethod> method;
    {
        std::lock_guard lock(handlesMutex);
        const auto it = handles.find(handle);
        if (it == handles.end())
            return;
        method = it->second;
    }
    (*method)(message);
}

}  // namespace

HWND AllocateHWnd(TWndMethod method)
{
    std::lock_guard lock(handlesMutex);
    // Numbers, never reused, so that a released handle stays unknown.
    const HWND handle = reinterpret_cast<HWND>(++lastHandle);
    handles.emplace(handle, std::make_shared<TWndMethod>(std::move(method)));
    return handle;
}

void DeallocateHWnd(HWND handle)
{
    std::shared_ptr<TWndMethod> method;
    {
        std::lock_guard lock(handlesMutex);
        const auto it = handles.find(handle);
        if (it == handles.end())
            return;
        method = std::move(it->second);
        handles.erase(it);
    }
    // The method goes here, outside the lock: what it holds may post.
}

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(handlesMutex);
    if (handles.find(handle) == handles.end())
        return false;
    NullQueue::Post([handle, message = TMessage{msg, wParam, lParam}] { deliver(handle, message); });
    return true;
}
