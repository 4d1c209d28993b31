// An X client that owns the clipboard and answers requests for its text the
// way awkward owners do, for the tests of the window's clipboard check.
//
//   quorvel-xowner MODE [TEXT]
//
// answer     hands TEXT over at once
// slow:MS    hands TEXT over after MS milliseconds
// held       keeps every request for TEXT waiting until a line arrives on its
//            standard input, then hands TEXT over to each, and at once after
// never      takes the request and never answers
// targets    answers only what it offers (TARGETS), never the text
// incr-stall starts an incremental transfer and sends nothing more
// huge:MB    offers MB megabytes of text, incrementally, as owners do with
//            anything longer than one request may carry
//
// It writes "ready" on its standard output once it owns the clipboard and
// runs until it loses it or is killed.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void notify(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    const std::string text = argc > 2 ? argv[2] : "";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t incr = atom(c, "INCR");
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns)
        return 1;
    std::puts("ready");
    std::fflush(stdout);

    // The incremental transfer under way: who gets it, and how much is left.
    xcb_window_t incrTo = 0;
    xcb_atom_t incrProperty = XCB_ATOM_NONE;
    std::size_t incrLeft = 0;
    const std::string chunk(256 * 1024, 'x');

    // Held requests for the text, answered once standard input lets them go.
    struct Held {
        xcb_selection_request_event_t request;
        xcb_atom_t property;
    };
    std::vector<Held> held;
    bool released = false;
    const auto answer = [&](const xcb_selection_request_event_t& request, xcb_atom_t property) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
        notify(c, request, property);
    };
    // The next event; while requests are held, standard input is watched too.
    const auto nextEvent = [&]() -> xcb_generic_event_t* {
        while (mode == "held" && !released) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(c))
                return event;
            if (xcb_connection_has_error(c))
                return nullptr;
            pollfd watched[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0)
                return nullptr;
            if (watched[1].revents != 0) {
                char line[64];
                if (::read(0, line, sizeof line) <= 0)
                    return nullptr;
                released = true;
                for (const Held& h : held)
                    answer(h.request, h.property);
                held.clear();
            }
        }
        return xcb_wait_for_event(c);
    };

    while (xcb_generic_event_t* event = nextEvent()) {
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (type == XCB_PROPERTY_NOTIFY && incrTo != 0) {
            // The requestor took the last chunk; the next follows, and an
            // empty one ends the transfer.
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (change->window == incrTo && change->atom == incrProperty && change->state == XCB_PROPERTY_DELETE) {
                const std::size_t size = std::min(incrLeft, chunk.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, incrTo, incrProperty, utf8, 8,
                                    static_cast<std::uint32_t>(size), chunk.data());
                incrLeft -= size;
                if (size == 0)
                    incrTo = 0;
                xcb_flush(c);
            }
        }
        if (type != XCB_SELECTION_REQUEST) {
            std::free(event);
            continue;
        }
        const xcb_selection_request_event_t request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
        std::free(event);
        const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
        if (request.target == targets) {
            const xcb_atom_t offered[] = {targets, utf8};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
            notify(c, request, property);
            continue;
        }
        if (mode == "never" || mode == "targets")
            continue;
        if (request.target != utf8) {
            notify(c, request, XCB_ATOM_NONE);
            continue;
        }
        if (mode == "held" && !released) {
            held.push_back({request, property});
            continue;
        }
        if (mode == "answer" || mode == "held" || mode.starts_with("slow:")) {
            if (mode.starts_with("slow:"))
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(mode.c_str() + 5)));
            answer(request, property);
        } else if (mode == "incr-stall" || mode.starts_with("huge:")) {
            const std::uint32_t size =
                mode == "incr-stall" ? 100u << 20 : static_cast<std::uint32_t>(std::atoi(mode.c_str() + 5)) << 20;
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            if (mode != "incr-stall") {
                xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &events);
                incrTo = request.requestor;
                incrProperty = property;
                incrLeft = size;
            }
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1, &size);
            notify(c, request, property);
        }
    }
    xcb_disconnect(c);
    return 0;
}
