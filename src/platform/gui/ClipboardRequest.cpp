// The clipboard over its toolkit, and a read that answers later: the
// toolkit's read runs on a thread of its own (or as a main-thread step where
// the toolkit allows no other), and the answer comes back through
// Synchronize. Cancelling abandons the thread, which drops its answer; a read
// blocked for good in the owner's hands then holds only that thread.

#include "Clipboard.h"
#include "Application.h"
#include "HtmlText.h"
#include "hooks/ClipboardHooks.h"

#include "Thread.h"

#include <chrono>
#include <system_error>

void TClipboard::SetAsText(const std::string& text)
{
    ClipboardHooks::SetText(text);
}

std::string TClipboard::AsText() const
{
    return ClipboardHooks::Text();
}

TClipboard Clipboard()
{
    return {};
}

class TClipboardTextRequest::Reader final : public TThread {
public:
    Reader(TClipboardTextRequest* owner, THandler handler)
        : m_owner(owner), m_handler(std::move(handler)), m_offMainThread(ClipboardHooks::ReadsOffMainThread())
    {
    }

    // Main thread only: the request goes, its answer with it.
    void Detach()
    {
        m_owner = nullptr;
        Abandon();
    }

protected:
    void Execute() override
    {
        std::optional<std::string> text;
        const auto read = [&text] {
            try {
                text = readTextOrHtml();
            } catch (...) {
                text.reset();
            }
        };
        if (m_offMainThread)
            read();
        else
            Synchronize(read);
        if (text)
            CutAtCharacter(*text, ClipboardReadLimit);
        if (Terminated())
            return;
        Synchronize([this, &text] {
            if (!m_owner)
                return;
            // The request stays pending until the thread has ended (its end
            // is served on the main thread too), so that a request let go at
            // any point lets its thread go as well; the handler may start the
            // next one, which does that.
            m_owner = nullptr;
            const THandler handler = std::move(m_handler);
            if (handler)
                handler(text);
        });
    }

private:
    // The text; where there is none, the HTML's text: some pages and
    // browsers copy only markup. One wait for both: an owner that kept the
    // text's read waiting until the time was up is not asked again.
    static std::optional<std::string> readTextOrHtml()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ClipboardWaitMs);
        if (std::optional<std::string> text = ClipboardHooks::ReadText(ClipboardReadLimit, ClipboardWaitMs))
            return text;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        std::optional<std::string> html = ClipboardHooks::ReadHtml(ClipboardHtmlReadLimit, static_cast<int>(left));
        if (!html)
            return std::nullopt;
        CutAtCharacter(*html, ClipboardHtmlReadLimit);
        return TextOfHtml(*html);
    }

    // UTF-8: a cut inside a character would leave half of it.
    static void CutAtCharacter(std::string& text, std::size_t limit)
    {
        if (text.size() <= limit)
            return;
        std::size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }

    TClipboardTextRequest* m_owner;
    THandler m_handler;
    const bool m_offMainThread;  // asked on the main thread
};

TClipboardTextRequest::~TClipboardTextRequest()
{
    Cancel();
}

void TClipboardTextRequest::Start(THandler handler)
{
    Cancel();
    auto* reader = new Reader(this, std::move(handler));
    reader->FreeOnTerminate = true;
    reader->OnTerminate = [this, reader](TThread*) {
        if (m_reader == reader)
            m_reader = nullptr;
    };
    m_reader = reader;
    try {
        reader->Resume();
    } catch (const std::system_error&) {
        // No room for the reader's thread: no read, and no answer, as for a
        // read cancelled. The window goes on without what the clipboard holds.
        m_reader = nullptr;
        delete reader;
    }
}

void TClipboardTextRequest::Cancel()
{
    Reader* reader = m_reader;
    m_reader = nullptr;
    if (reader)
        reader->Detach();
}

void TClipboardWatch::DoChange()
{
    if (m_onChange)
        CallHandler(m_onChange);
}
