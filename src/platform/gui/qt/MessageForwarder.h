#pragma once
// Bridges the core's posted messages, which it delivers to a QObject as a
// TMessageEvent, to a form's widget as sent TQtFormMessage events. Once the
// core hands each message to a method instead, the form passes
// SendFormMessage in a lambda and this bridge goes.

#include <QObject>

class QWidget;

class QtMessageForwarder final : public QObject {
public:
    // A child of the widget, so that it goes with it.
    explicit QtMessageForwarder(QWidget* window);

protected:
    bool event(QEvent* event) override;
};
