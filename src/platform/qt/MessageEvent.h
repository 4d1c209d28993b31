#pragma once
// How the Qt backend carries posted messages: one Qt event per message, sent
// to a small object that stands for the handle. Tests that watch a window's
// messages install an event filter on that object.

#include "Messages.h"

#include <QEvent>

class QObject;

class TMessageEvent final : public QEvent {
public:
    explicit TMessageEvent(const TMessage& message);
    static QEvent::Type eventType();
    const TMessage Message;
};
