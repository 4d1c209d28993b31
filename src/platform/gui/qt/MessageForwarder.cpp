#include "MessageForwarder.h"

#include "Messages.h"
#include "QtNative.h"

#include <QCoreApplication>
#include <QWidget>

QtMessageForwarder::QtMessageForwarder(QWidget* window) : QObject(window) {}

bool QtMessageForwarder::event(QEvent* event)
{
    if (event->type() != TMessageEvent::eventType())
        return QObject::event(event);
    SendFormMessage(static_cast<QWidget*>(parent()), static_cast<TMessageEvent*>(event)->Message);
    return true;
}

void SendFormMessage(QWidget* window, const TMessage& message)
{
    TQtFormMessage event(message);
    QCoreApplication::sendEvent(window, &event);
}
