#pragma once
// Clipboard owners of the kinds that have frozen windows, each on a thread of
// its own as another program would be: one that offers text without
// rendering it (delayed rendering) and then stops answering, one that renders
// slowly, one that answers everything but never renders; and a prober that
// tells whether the test's thread goes on handling its windows' input.

#include "TestWin32.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

class TestClipboardOwner {
public:
    enum class Kind {
        // Offers the text, then its thread does nothing, answering nothing,
        // until released or for stuckMs.
        Stuck,
        // Answers, and renders the text slowdownMs after it is asked.
        Slow,
        // Answers anything but the request to render, which it holds until
        // released.
        NeverRenders,
    };

    TestClipboardOwner(Kind kind, std::string text, DWORD ms) : m_kind(kind), m_text(std::move(text)), m_ms(ms)
    {
        m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] { run(); });
        // Taking the clipboard tells its last owner, which may be a window
        // of this thread: that is answered meanwhile.
        while (m_state == 0) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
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
        CloseHandle(m_release);
    }
    TestClipboardOwner(const TestClipboardOwner&) = delete;
    TestClipboardOwner& operator=(const TestClipboardOwner&) = delete;

    // Whether the text is on offer.
    bool Offered() const { return m_state == 1; }
    // How often the owner was asked to render the text.
    int RenderRequests() const { return m_renderRequests; }
    void Release() { SetEvent(m_release); }

private:
    static LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TestClipboardOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_RENDERFORMAT && wParam == CF_UNICODETEXT) {
            ++self->m_renderRequests;
            if (self->m_kind == Kind::NeverRenders) {
                WaitForSingleObject(self->m_release, INFINITE);
                return 0;
            }
            if (self->m_kind == Kind::Slow)
                Sleep(self->m_ms);
            SetClipboardData(CF_UNICODETEXT, self->block());
            return 0;
        }
        if (message == WM_RENDERALLFORMATS)
            return 0;  // the text goes with its owner
        return DefWindowProcW(window, message, wParam, lParam);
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
        bool offered = false;
        for (int attempt = 0; attempt < 200 && !offered; ++attempt) {
            if (OpenClipboard(window)) {
                offered = EmptyClipboard() && (SetClipboardData(CF_UNICODETEXT, nullptr), true);
                CloseClipboard();
            } else {
                Sleep(10);
            }
        }
        m_state = offered ? 1 : -1;
        if (m_kind == Kind::Stuck)
            WaitForSingleObject(m_release, m_ms);
        MSG message;
        while (!m_quit) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        DestroyWindow(window);
    }

    const Kind m_kind;
    const std::string m_text;
    const DWORD m_ms;
    HANDLE m_release = nullptr;
    std::atomic<int> m_state{0};
    std::atomic<int> m_renderRequests{0};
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
    for (int attempt = 0; attempt < 200; ++attempt) {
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

// Posts a message to a window of the test's thread every few milliseconds,
// from a thread of its own, and notes the longest wait until it is handled:
// the window's thread handles posted messages (clicks, keys, a close) only
// while its loop runs, not while it waits inside a call (a sent message is
// answered even then, so a sent probe would not tell).
class TestResponsiveness {
public:
    TestResponsiveness()
    {
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&probeProc));
        m_thread = std::thread([this] {
            while (!m_stop) {
                m_handled = false;
                const auto start = std::chrono::steady_clock::now();
                PostMessageW(m_window, probeMessage, 0, 0);
                while (!m_handled && !m_stop)
                    Sleep(1);
                if (m_stop)
                    break;  // the test's thread no longer serves the window
                const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count();
                m_longest = std::max<long long>(m_longest, waited);
                ++m_probes;
                Sleep(20);
            }
        });
    }
    ~TestResponsiveness()
    {
        Stop();
        DestroyWindow(m_window);
    }
    TestResponsiveness(const TestResponsiveness&) = delete;
    TestResponsiveness& operator=(const TestResponsiveness&) = delete;

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The longest wait for a probe to be handled so far, in milliseconds.
    long long LongestMs() const { return m_longest; }
    int Probes() const { return m_probes; }

private:
    static constexpr UINT probeMessage = 0x8000 + 0x1F3;  // WM_APP + a number of the tests' own

    static LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == probeMessage) {
            reinterpret_cast<TestResponsiveness*>(GetWindowLongPtrW(window, GWLP_USERDATA))->m_handled = true;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_handled{false};
    std::atomic<long long> m_longest{0};
    std::atomic<int> m_probes{0};
    std::thread m_thread;
};
