#pragma once
// The system clipboard, as plain text. Clipboard() gives an object for one use.
//
// Reading is a question to another program (the clipboard's owner), which
// may answer slowly, never, or with far more text than anyone needs. So the
// windows read it only through TClipboardTextRequest, which never makes the
// main thread wait.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TClipboard {
public:
    // Replaces what the clipboard holds with the text (UTF-8).
    void SetAsText(const std::string& text);
    // Reads the text at once, on the main thread, waiting for its owner.
    // For tests and tools; the windows use TClipboardTextRequest.
    std::string AsText() const;
};

TClipboard Clipboard();

// How much of the clipboard's text a request reads: a digest line is short.
inline constexpr std::size_t ClipboardReadLimit = 4096;
// How much of the clipboard's HTML a request reads when it holds no text: a
// page's markup (a browser's inline styles on each element) is many times
// the text it shows.
inline constexpr std::size_t ClipboardHtmlReadLimit = 64 * 1024;
// How long a request waits for the clipboard's owner before it gives up,
// for its text and its HTML together.
inline constexpr int ClipboardWaitMs = 2000;

// One read of the clipboard's text that answers later, on the main thread:
// the first ClipboardReadLimit bytes of its text (UTF-8, cut at a character's
// end), or nothing when it holds no text, its owner does not answer within
// ClipboardWaitMs, or the read fails. A clipboard that holds no text but
// HTML (as some pages and browsers copy) gives the HTML's text instead
// (HtmlText.h), of its first ClipboardHtmlReadLimit bytes, cut the same way.
// The main thread never waits for it.
class TClipboardTextRequest {
public:
    using THandler = std::function<void(const std::optional<std::string>& text)>;

    TClipboardTextRequest() = default;
    // A request still running is let go: its answer is dropped.
    ~TClipboardTextRequest();
    TClipboardTextRequest(const TClipboardTextRequest&) = delete;
    TClipboardTextRequest& operator=(const TClipboardTextRequest&) = delete;

    // Starts a read whose answer goes to handler; one still running is
    // cancelled first. Main thread only. Where the system has no room for
    // the read's thread, nothing is read and no answer comes.
    void Start(THandler handler);
    // Drops the running read's answer, if any. Main thread only.
    void Cancel();
    // Whether a read is under way: from Start until its thread has ended.
    bool Pending() const { return m_reader != nullptr; }

private:
    class Reader;
    Reader* m_reader = nullptr;
};

// Tells, on the main thread, of each change of what the clipboard holds,
// whichever program made it, this one too, while it lives: the toolkit's own
// notice of a new owner or content. What it holds now is a question for a
// TClipboardTextRequest.
class TClipboardWatch {
public:
    explicit TClipboardWatch(std::function<void()> onChange);
    ~TClipboardWatch();
    TClipboardWatch(const TClipboardWatch&) = delete;
    TClipboardWatch& operator=(const TClipboardWatch&) = delete;

    // For the toolkit: the clipboard has changed.
    void DoChange();

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::function<void()> m_onChange;
};
