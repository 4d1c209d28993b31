// The clipboard as plain text over QClipboard, and its HTML; on X11 the reads
// that the windows make go over a connection of their own, off the main
// thread.
//
// QClipboard reads an X selection by waiting on the main thread, up to five
// seconds at a time and more than once, for an owner that may never answer
// or may send a hundred megabytes. A digest line is short, and the window
// must not stop for it: a helper thread asks the owner over its own
// connection, waits a bounded time, takes the first few KiB of a direct
// answer and gives up on anything else (an incremental transfer included).
// The HTML is asked for in the same way.

#include "Clipboard.h"
#include "hooks/ClipboardHooks.h"

#include "QtBackend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>

#include <xcb/xcb.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

struct TClipboardWatch::Impl {
    QMetaObject::Connection connection;
};

// Qt tells of a new owner of the X11 selection (XFixes) or of the Wayland
// offer, and of this program's own changes.
TClipboardWatch::TClipboardWatch(std::function<void()> onChange)
    : m_impl(std::make_unique<Impl>()), m_onChange(std::move(onChange))
{
    m_impl->connection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            DoChange();
    });
}

TClipboardWatch::~TClipboardWatch()
{
    QObject::disconnect(m_impl->connection);
}

void ClipboardHooks::SetText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QtText(text), QClipboard::Clipboard);
}

std::string ClipboardHooks::Text()
{
    return StdText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

namespace {

using Clock = std::chrono::steady_clock;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

template <class Reply>
struct ReplyDeleter {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyDeleter<Reply>>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Latin-1, as the STRING target is, to UTF-8.
std::string utf8FromLatin1(const std::string& latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The bytes of a text/html target as UTF-8. Most owners send UTF-8; some
// (Firefox, Thunderbird) UTF-16, with a byte-order mark or without, which
// the zero byte of its first ASCII character tells. A unit cut by the read's
// limit is left out.
std::string utf8FromHtmlTarget(const std::string& bytes)
{
    if (bytes.size() < 2)
        return bytes;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    std::optional<QStringConverter::Encoding> utf16;
    if ((first == 0xFF && second == 0xFE) || (first != 0 && second == 0))
        utf16 = QStringConverter::Utf16LE;
    else if ((first == 0xFE && second == 0xFF) || (first == 0 && second != 0))
        utf16 = QStringConverter::Utf16BE;
    if (!utf16)
        return bytes;
    QStringDecoder decode(*utf16);
    const QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return StdText(text);
}

class SelectionReader {
public:
    SelectionReader(std::size_t limitBytes, Clock::time_point deadline) : m_limit(limitBytes), m_deadline(deadline) {}

    // What the owner gives for the first of the targets it does not
    // refuse, and that target's name; nothing when it refuses them all,
    // does not answer in time or the connection breaks.
    std::optional<std::pair<std::string, std::string>> Read(std::initializer_list<const char*> targets)
    {
        m_connection.reset(xcb_connect(nullptr, nullptr));
        xcb_connection_t* c = m_connection.get();
        if (!c || xcb_connection_has_error(c))
            return std::nullopt;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen)
            return std::nullopt;
        m_window = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        const xcb_atom_t clipboard = internAtom(c, "CLIPBOARD");
        m_property = internAtom(c, "QUORVEL_SELECTION");
        if (clipboard == XCB_ATOM_NONE || m_property == XCB_ATOM_NONE)
            return std::nullopt;
        for (const char* name : targets) {
            const xcb_atom_t target = internAtom(c, name);
            if (target == XCB_ATOM_NONE)
                return std::nullopt;
            xcb_convert_selection(c, m_window, clipboard, target, m_property, XCB_CURRENT_TIME);
            xcb_flush(c);
            const std::optional<bool> answered = awaitNotify();
            if (!answered)
                return std::nullopt;  // no answer in time, or the connection broke
            if (!*answered)
                continue;             // this target refused
            std::optional<std::string> bytes = takeProperty();
            if (!bytes)
                return std::nullopt;
            return std::make_pair(std::string(name), std::move(*bytes));
        }
        return std::nullopt;
    }

private:
    // The owner's answer: true with the text in the property, false for a
    // refusal, nothing when the time is up or the connection broke.
    std::optional<bool> awaitNotify()
    {
        xcb_connection_t* c = m_connection.get();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const ReplyPtr<xcb_generic_event_t> owned(event);
                if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                    continue;
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                if (notify->requestor != m_window)
                    continue;
                return notify->property != XCB_ATOM_NONE;
            }
            if (xcb_connection_has_error(c))
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR)
                return std::nullopt;
        }
    }

    // What the owner put in the property: more than its first limit
    // bytes, when it has more, so that the request can tell where the last
    // whole character within the limit ends. Nothing for an incremental
    // transfer, which only much longer texts use.
    std::optional<std::string> takeProperty()
    {
        xcb_connection_t* c = m_connection.get();
        const auto words = static_cast<std::uint32_t>(m_limit / 4 + 1);
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
        const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        if (!reply || reply->format != 8)
            return std::nullopt;
        const xcb_atom_t incr = internAtom(c, "INCR");
        if (reply->type == incr)
            return std::nullopt;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        return std::string(bytes, bytes + (length > 0 ? length : 0));
    }

    std::size_t m_limit;
    Clock::time_point m_deadline;
    Connection m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

bool onX11()
{
    static const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    return x11;
}

}  // namespace

namespace ClipboardHooks {

bool ReadsOffMainThread()
{
    return onX11();
}

std::optional<std::string> ReadText(std::size_t limitBytes, int waitMs)
{
    if (onX11()) {
        // Plain text as UTF-8 first; an owner that offers only Latin-1 text
        // refuses that, and is asked once more.
        auto read = SelectionReader(limitBytes, Clock::now() + std::chrono::milliseconds(waitMs))
                        .Read({"UTF8_STRING", "STRING"});
        if (!read)
            return std::nullopt;
        if (read->first == "STRING")
            return utf8FromLatin1(read->second);
        return std::move(read->second);
    }
    // Elsewhere Qt's clipboard is read on the main thread, where the request
    // runs this: in-process on the offscreen platform, and with the
    // toolkit's own bounded wait on others.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    std::string text = StdText(data->text());
    if (text.size() > limitBytes + 4)
        text.resize(limitBytes + 4);
    return text;
}

std::optional<std::string> ReadHtml(std::size_t limitBytes, int waitMs)
{
    if (onX11()) {
        auto read = SelectionReader(limitBytes, Clock::now() + std::chrono::milliseconds(waitMs)).Read({"text/html"});
        if (!read)
            return std::nullopt;
        return utf8FromHtmlTarget(read->second);
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasHtml())
        return std::nullopt;
    std::string html = StdText(data->html());
    if (html.size() > limitBytes + 4)
        html.resize(limitBytes + 4);
    return html;
}

}  // namespace ClipboardHooks
