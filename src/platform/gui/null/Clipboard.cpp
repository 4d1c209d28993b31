// The clipboard of a desktop that is only this process: text in memory,
// which any thread may read.

#include "Clipboard.h"
#include "hooks/ClipboardHooks.h"

#include <mutex>

namespace {

std::mutex clipboardMutex;
std::optional<std::string> held;  // guarded by clipboardMutex; none: no text

}  // namespace

void ClipboardHooks::SetText(const std::string& text)
{
    std::lock_guard lock(clipboardMutex);
    held = text;
}

std::string ClipboardHooks::Text()
{
    std::lock_guard lock(clipboardMutex);
    return held.value_or(std::string());
}

bool ClipboardHooks::ReadsOffMainThread()
{
    return true;
}

// No owner to wait for. One byte past the limit, so that the request can
// tell where the last whole character ends.
std::optional<std::string> ClipboardHooks::ReadText(std::size_t limitBytes, int)
{
    std::lock_guard lock(clipboardMutex);
    if (!held)
        return std::nullopt;
    return held->substr(0, limitBytes + 1);
}
