// The clipboard of a desktop that is only this process: text, HTML (which
// only the tests put there, NullClipboard.h) or both, in memory, which any
// thread may read.

#include "Clipboard.h"
#include "NullClipboard.h"
#include "hooks/ClipboardHooks.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex clipboardMutex;
// Guarded by clipboardMutex; each none where the clipboard holds none.
std::optional<std::string> held;
std::optional<std::string> heldHtml;
// The watches, told of each change as it is made (main thread only).
std::vector<TClipboardWatch*> watches;

void hold(std::optional<std::string> text, std::optional<std::string> html)
{
    {
        std::lock_guard lock(clipboardMutex);
        held = std::move(text);
        heldHtml = std::move(html);
    }
    // A watch may end another's life from its handler: each is looked up
    // again before it is told.
    const std::vector<TClipboardWatch*> told = watches;
    for (TClipboardWatch* watch : told)
        if (std::find(watches.begin(), watches.end(), watch) != watches.end())
            watch->DoChange();
}

}  // namespace

struct TClipboardWatch::Impl {};

TClipboardWatch::TClipboardWatch(std::function<void()> onChange)
    : m_impl(std::make_unique<Impl>()), m_onChange(std::move(onChange))
{
    watches.push_back(this);
}

TClipboardWatch::~TClipboardWatch()
{
    std::erase(watches, this);
}

void ClipboardHooks::SetText(const std::string& text)
{
    hold(text, std::nullopt);
}

void NullSetClipboard(const std::optional<std::string>& text, const std::optional<std::string>& html)
{
    hold(text, html);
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

std::optional<std::string> ClipboardHooks::ReadHtml(std::size_t limitBytes, int)
{
    std::lock_guard lock(clipboardMutex);
    if (!heldHtml)
        return std::nullopt;
    return heldHtml->substr(0, limitBytes + 1);
}
