#pragma once
// The Qt backend's one way of handing an event to the main thread.

class QEvent;
class QObject;

// Queues a Qt event for a receiver that lives on the main thread; safe from
// any thread, and what every event that crosses threads goes through. It is
// QCoreApplication::postEvent, except that ThreadSanitizer builds also tell
// the sanitizer about the hand-over (see PostedEvents.cpp).
void PostEventToMainThread(QObject* receiver, QEvent* event);

// Installs an event filter on the application object. Application filters
// see events newest first; in ThreadSanitizer builds this keeps the filter
// that tells the sanitizer about the hand-over ahead of the new one, so that
// no filter of ours reads an event that crossed threads before it.
void InstallApplicationEventFilter(QObject* filter);
