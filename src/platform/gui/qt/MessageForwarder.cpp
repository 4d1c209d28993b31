/*
 * Passes message events on to the parent widget and leaves other events to QObject.
 */
#include "MessageForwarder.h"

#include "Messages.h"
#include "QtBackend.h"

QtMessageForwarder::QtMessageForwarder(QWidget* window) : QObject(window) {}

bool QtMessageForwarder::event(QEvent* event)
{
    if (event->type() != TMessageEvent::eventType())
        return QObject::event(event);
    // The cast relies on the constructor's QWidget parent.
    SendFormMessage(static_cast<QWidget*>(parent()), static_cast<TMessageEvent*>(event)->Message);
    return true;
}
