// The clipboard of a desktop that is only this process: text in memory,
// which any thread may read.

#include "Clipboard.h"

#include <mutex>

namespace {

std::mutex clipboardMutex;
std::optional<std::string> held;  // guarded by clipboardMutex; none: no text

}  // namespace

void TClipboard::SetAsText(const std::string& text)
{
    std::lock_guard lock(clipboardMutex);
    held = text;
}

std::string TClipboard::AsText() const
{
    std::lock_guard lock(clipboardMutex);
    return held.value_or(std::string());
}

TClipboard Clipboard()
{
    return {};
}

bool ClipboardBackend::ReadsOffMainThread()
{
    return true;
}

// No owner to wait for. One byte past the limit, so that the request can
// tell where the last whole character ends.
std::optional<std::string> ClipboardBackend::ReadText(std::size_t limitBytes, int)
{
    std::lock_guard lock(clipboardMutex);
    if (!held)
        return std::nullopt;
    return held->substr(0, limitBytes + 1);
}
