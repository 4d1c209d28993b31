#pragma once
// Clipboard owners of the kinds that have frozen windows, each on a thread of
// its own as another program would be: one that offers text without
// rendering it (delayed rendering) and then answers nothing, one that renders
// only when the test lets it, one that answers everything but never renders.
//
// Each holds what it is asked until the test releases it, so a test sees a
// reader waiting on it for as long as the test needs, however slow the
// machine. And each tells whether the test's thread went on handling its
// messages while a reader waited on it: as soon as a request arrives that
// the owner leaves unanswered, it posts a message to a window of the test's
// thread, and once that message has been handled it looks whether the reader
// is still waiting. The thread that handles posted messages is the one that
// handles clicks, keys and a close; a sent message would be answered even by
// a thread waiting inside a call, so a sent probe would not tell.

#include "TestWin32.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

class TestClipboardOwner {
public:
    enum class Kind {
        // Offers the text, then answers nothing, not even whether it is
        // alive, until released. Its thread waits on its queue meanwhile, as
        // a program busy elsewhere would, so the system does not count it as
        // hung: a reader that asks waits for as long as it is willing to.
        Stuck,
        // Answers, and renders the text when asked once released (at once,
        // when released before it is asked): an owner as slow as the test
        // makes it.
        Slow,
        // Answers anything but the request to render, which it holds until
        // released, and then renders nothing.
        NeverRenders,
    };

    TestClipboardOwner(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text))
    {
        m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_probeHandled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The window the owner posts its probes to, on the test's thread.
        m_probeWindow = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(m_probeWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(m_probeWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&probeProc));
        m_thread = std::thread([this] { run(); });
        // Taking the clipboard tells its last owner, which may be a window
        // of this thread: that is answered meanwhile.
        while (MsgWaitForMultipleObjects(1, &m_ready, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
            MSG sent;
            PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    ~TestClipboardOwner()
    {
        Release();
        m_quit = true;
        PostThreadMessageW(m_threadId, WM_NULL, 0, 0);
        m_thread.join();
        DestroyWindow(m_probeWindow);
        CloseHandle(m_ready);
        CloseHandle(m_probeHandled);
        CloseHandle(m_release);
    }
    TestClipboardOwner(const TestClipboardOwner&) = delete;
    TestClipboardOwner& operator=(const TestClipboardOwner&) = delete;

    // Whether the text is on offer.
    bool Offered() const { return m_state == 1; }
    // How often the owner was asked to render the text.
    int RenderRequests() const { return m_renderRequests; }
    // How many requests the owner has left waiting: the render request it
    // holds, and each message sent to it while it holds one or is stuck (at
    // least: two that arrive together count once).
    int HeldRequests() const { return m_held; }
    // How often the test's thread handled a probe while a reader still
    // waited on the owner, and the test's note (below) held then.
    int HandledWhileWaiting() const { return m_handledWhileWaiting; }
    // Whether the owner stopped holding a request because the test's thread
    // had not handled its probe after a long while (the test's thread waited
    // on the owner itself): it lets the reader go then, so that such a test
    // fails instead of waiting for good.
    bool ProbeLost() const { return m_probeLost; }
    // What else must hold, looked at on the test's thread as it handles a
    // probe (the request still without an answer, say) for the probe to
    // count; by default nothing more. Test's thread only.
    void NoteOnProbe(std::function<bool()> note) { m_note = std::move(note); }
    void Release() { SetEvent(m_release); }

private:
    static constexpr UINT probeMessage = 0x8000 + 0x1F3;  // WM_APP + a number of the tests' own
    // How long a probe may stay unhandled before the owner lets its reader
    // go: only a test's thread that waits on the owner takes that long.
    static constexpr DWORD probeGiveUpMs = 60000;

    static LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == probeMessage) {
            auto* self = reinterpret_cast<TestClipboardOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            self->m_noted = !self->m_note || self->m_note();
            SetEvent(self->m_probeHandled);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TestClipboardOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_RENDERFORMAT && wParam == CF_UNICODETEXT) {
            ++self->m_renderRequests;
            if (self->m_kind != Kind::Stuck)
                self->hold(true);
            if (self->m_kind != Kind::NeverRenders)
                SetClipboardData(CF_UNICODETEXT, self->block());
            return 0;
        }
        if (message == WM_RENDERALLFORMATS)
            return 0;  // the text goes with its owner
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Leaves every request unanswered until released: the render request
    // being handled, when rendering, and whatever is sent to the thread
    // meanwhile, which stays in its queue. Each gets a probe in turn; a
    // reader still waits when the render request is the one held, or while
    // a sent message is still queued (its sender gives up on it, and it
    // leaves the queue, only when its own wait is over).
    void hold(bool rendering)
    {
        if (WaitForSingleObject(m_release, 0) == WAIT_OBJECT_0)
            return;
        // GetQueueStatus: in its high word what is queued now, in its low
        // word what has come since it was last asked.
        int unprobed = 0;
        const auto arrived = [&](DWORD status, WORD part) {
            if (part & QS_SENDMESSAGE) {
                ++m_held;
                ++unprobed;
            }
            return (HIWORD(status) & QS_SENDMESSAGE) != 0;
        };
        if (rendering) {
            ++m_held;
            ++unprobed;
        }
        // What is queued already counts; from here on, what is new.
        const DWORD before = GetQueueStatus(QS_SENDMESSAGE);
        arrived(before, HIWORD(before));
        bool probing = false;
        for (;;) {
            if (!probing && unprobed > 0) {
                --unprobed;
                probing = true;
                PostMessageW(m_probeWindow, probeMessage, 0, 0);
            }
            const HANDLE handles[2] = {m_release, m_probeHandled};
            const DWORD woken =
                MsgWaitForMultipleObjects(2, handles, FALSE, probing ? probeGiveUpMs : INFINITE, QS_SENDMESSAGE);
            if (woken == WAIT_OBJECT_0)
                return;
            if (woken == WAIT_TIMEOUT) {
                m_probeLost = true;
                return;
            }
            const DWORD status = GetQueueStatus(QS_SENDMESSAGE);
            const bool queued = arrived(status, LOWORD(status));
            if (woken == WAIT_OBJECT_0 + 1) {
                probing = false;
                if (m_noted && (rendering || queued))
                    ++m_handledWhileWaiting;
            }
        }
    }

    HGLOBAL block() const
    {
        const std::wstring wide = TestUtf16(m_text);
        const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
        GlobalUnlock(memory);
        return memory;
    }

    void run()
    {
        m_threadId = GetCurrentThreadId();
        const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                            GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ownerProc));
        // Another reader may hold the clipboard open for a moment.
        bool offered = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!offered && std::chrono::steady_clock::now() < deadline) {
            if (OpenClipboard(window)) {
                offered = EmptyClipboard() && (SetClipboardData(CF_UNICODETEXT, nullptr), true);
                CloseClipboard();
            } else {
                Sleep(10);
            }
        }
        m_state = offered ? 1 : -1;
        SetEvent(m_ready);
        if (offered && m_kind == Kind::Stuck)
            hold(false);
        MSG message;
        while (!m_quit) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        DestroyWindow(window);
    }

    const Kind m_kind;
    const std::string m_text;
    HANDLE m_release = nullptr;
    HANDLE m_probeHandled = nullptr;
    HANDLE m_ready = nullptr;
    HWND m_probeWindow = nullptr;
    std::function<bool()> m_note;  // the test's thread's
    std::atomic<bool> m_noted{false};
    std::atomic<int> m_state{0};
    std::atomic<int> m_renderRequests{0};
    std::atomic<int> m_held{0};
    std::atomic<int> m_handledWhileWaiting{0};
    std::atomic<bool> m_probeLost{false};
    std::atomic<bool> m_quit{false};
    std::atomic<DWORD> m_threadId{0};
    std::thread m_thread;
};

// Puts a CF_UNICODETEXT block that holds the text and no terminating zero
// on the clipboard; the rest of the block, if the system made it larger than
// asked, is filled with spaces. Returns the block's units, as text.
inline std::wstring TestSetUnterminatedText(const std::wstring& text)
{
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() * sizeof(wchar_t));
    const std::size_t units = GlobalSize(memory) / sizeof(wchar_t);
    std::wstring all = text + std::wstring(units > text.size() ? units - text.size() : 0, L' ');
    all.resize(units);
    std::memcpy(GlobalLock(memory), all.data(), units * sizeof(wchar_t));
    GlobalUnlock(memory);
    // Another reader may hold the clipboard open for a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            SetClipboardData(CF_UNICODETEXT, memory);
            CloseClipboard();
            return all;
        }
        Sleep(10);
    }
    GlobalFree(memory);
    return {};
}
