// The clipboard as plain text: CF_UNICODETEXT through OpenClipboard,
// EmptyClipboard and SetClipboardData. A clipboard that another program holds
// open raises an error for the application's error handler.
//
// Reading asks the clipboard's owner, another program, for the text when it
// offered it without rendering it (delayed rendering): GetClipboardData then
// waits for the owner's answer, with no bound. So the windows read on a
// helper thread (TClipboardTextRequest), which first makes sure the owner
// answers at all; an owner that answers that but never renders holds only
// the helper thread, which the request lets go. Its HTML, the registered
// "HTML Format" (CF_HTML), is read the same way.

#include "Clipboard.h"
#include "HtmlText.h"
#include "hooks/ClipboardHooks.h"

#include "Win32Backend.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

// The clipboard is opened for a window, which becomes its owner on
// EmptyClipboard; without one, SetClipboardData would fail.
HWND clipboardWindow()
{
    static const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                               Win32Instance(), nullptr);
    return window;
}

class OpenedClipboard {
public:
    // Whoever reads the clipboard holds it open for a moment, a reader of
    // the program's own among them, which may be waiting for an answer from
    // a window of this thread (the owner of what the program copied): such
    // answers are given while the open is tried again.
    OpenedClipboard()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!OpenClipboard(clipboardWindow())) {
            const DWORD error = GetLastError();
            if (std::chrono::steady_clock::now() >= deadline)
                throw std::runtime_error("Cannot open clipboard: " + SystemErrorText(error));
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
            MSG sent;
            PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    ~OpenedClipboard() { CloseClipboard(); }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

// The text of a CF_UNICODETEXT block: up to its terminating zero, never past
// the block's end (a block that another program filled may lack the zero),
// and at most maxUnits UTF-16 units. A surrogate pair cut by that limit
// loses its first half too.
std::wstring textOfBlock(HANDLE data, std::size_t maxUnits)
{
    const SIZE_T bytes = GlobalSize(data);
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text)
        return {};
    const std::size_t units = std::min<std::size_t>(bytes / sizeof(wchar_t), maxUnits);
    std::size_t length = 0;
    while (length < units && text[length] != L'\0')
        ++length;
    std::wstring out(text, length);
    GlobalUnlock(data);
    if (length == maxUnits && !out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF)
        out.pop_back();
    return out;
}

using Clock = std::chrono::steady_clock;

DWORD msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Whether the window's thread handles its messages: a sent WM_NULL comes
// back within the time. An owner that is hung is not waited for at all.
bool answers(HWND owner, Clock::time_point deadline)
{
    if (!owner)
        return true;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(owner, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, std::max<DWORD>(msLeft(deadline), 1),
                               &result)
           != 0;
}

}  // namespace

// A message-only window of its own, registered as a clipboard format
// listener: the system posts it WM_CLIPBOARDUPDATE after each change.
struct TClipboardWatch::Impl {
    HWND window = nullptr;
};

namespace {

constexpr wchar_t WatchClass[] = L"QuorvelClipboardWatch";

LRESULT CALLBACK watchProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLIPBOARDUPDATE) {
        if (auto* watch = reinterpret_cast<TClipboardWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            watch->DoChange();
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

TClipboardWatch::TClipboardWatch(std::function<void()> onChange)
    : m_impl(std::make_unique<Impl>()), m_onChange(std::move(onChange))
{
    Win32WindowClass(WatchClass, watchProc, 0, nullptr);
    m_impl->window =
        CreateWindowExW(0, WatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Win32Instance(), nullptr);
    if (!m_impl->window)
        throw std::runtime_error("Cannot create a window: " + SystemErrorText(GetLastError()));
    SetWindowLongPtrW(m_impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (!AddClipboardFormatListener(m_impl->window)) {
        const DWORD error = GetLastError();
        DestroyWindow(m_impl->window);
        throw std::runtime_error("Cannot watch the clipboard: " + SystemErrorText(error));
    }
}

TClipboardWatch::~TClipboardWatch()
{
    RemoveClipboardFormatListener(m_impl->window);
    // No message reaches the watch once it has gone.
    SetWindowLongPtrW(m_impl->window, GWLP_USERDATA, 0);
    DestroyWindow(m_impl->window);
}

void ClipboardHooks::SetText(const std::string& text)
{
    const std::wstring wide = Utf16(text);
    OpenedClipboard clipboard;
    EmptyClipboard();
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        throw std::runtime_error("Cannot copy to the clipboard: out of memory");
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) {
        const DWORD error = GetLastError();
        GlobalFree(memory);
        throw std::runtime_error("Cannot copy to the clipboard: " + SystemErrorText(error));
    }
}

std::string ClipboardHooks::Text()
{
    OpenedClipboard clipboard;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return {};
    return Utf8(textOfBlock(data, std::size_t(-1)));
}

namespace {

// The clipboard's block of the format, handed to take while the clipboard is
// open, once its owner has been seen to answer; nothing when the clipboard
// holds no such block or the time is up first.
template <class Take>
std::optional<std::string> readBlock(UINT format, int waitMs, Take take)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    if (!format || !IsClipboardFormatAvailable(format))
        return std::nullopt;
    // Asked before the clipboard is opened, so that a slow answer keeps no
    // one else from the clipboard meanwhile.
    const HWND owner = GetClipboardOwner();
    if (!answers(owner, deadline))
        return std::nullopt;
    // Another program may hold the clipboard open for a moment.
    while (!OpenClipboard(nullptr)) {
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct Close {
        ~Close() { CloseClipboard(); }
    } close;
    // The owner may have changed since it was asked.
    if (const HWND now = GetClipboardOwner(); now != owner && !answers(now, deadline))
        return std::nullopt;
    const HANDLE data = GetClipboardData(format);
    if (!data)
        return std::nullopt;
    return take(data);
}

}  // namespace

namespace ClipboardHooks {

bool ReadsOffMainThread()
{
    // The clipboard may be opened by any thread, for no window at all.
    return true;
}

std::optional<std::string> ReadText(std::size_t limitBytes, int waitMs)
{
    return readBlock(CF_UNICODETEXT, waitMs, [limitBytes](HANDLE data) -> std::optional<std::string> {
        // Each UTF-16 unit gives at least one byte of UTF-8: one unit more
        // than the limit is enough to fill it and to tell that the text
        // goes on.
        return Utf8(textOfBlock(data, limitBytes + 1));
    });
}

std::optional<std::string> ReadHtml(std::size_t limitBytes, int waitMs)
{
    // The same number in every program for as long as the session lasts.
    static const UINT htmlFormat = RegisterClipboardFormatW(L"HTML Format");
    return readBlock(htmlFormat, waitMs, [limitBytes](HANDLE data) -> std::optional<std::string> {
        // UTF-8 with byte offsets, never read past the block's end; a byte
        // more than the limit, so that the request can tell where the last
        // whole character within it ends.
        const auto* bytes = static_cast<const char*>(GlobalLock(data));
        if (!bytes)
            return std::nullopt;
        const std::string_view html = HtmlOfClipboardBlock(std::string_view(bytes, GlobalSize(data)));
        std::string out(html.substr(0, limitBytes + 1));
        GlobalUnlock(data);
        return out;
    });
}

}  // namespace ClipboardHooks
