#pragma once
// Inside the Qt implementation of the widget layer: the native widgets'
// link back to the layer's objects, the state behind TControl, and the
// conversions between the layer's types and Qt's.

#include "Controls.h"
#include "hooks/Construction.h"

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

// Every native widget of a control carries a link to the control it stands
// for; the control clears it before it lets the widget go, so that no event
// of a widget in destruction reaches the control.
class QtBackLink {
public:
    explicit QtBackLink(TControl* control) : Control(control) {}
    virtual ~QtBackLink() = default;
    TControl* Control;
};

struct TControl::Impl {
    QPointer<QWidget> widget;
    // Set while the widget destroys itself and takes the control with it.
    bool widgetGoing = false;
};

// What the implementation of one class needs of another's state.
struct TNative {
    // The platform state of any of the layer's objects.
    template <class T>
    static typename T::Impl& impl(const T* object)
    {
        return *object->m_impl;
    }
    static TControl::Impl& control(const TControl* control) { return *control->m_impl; }
    static QWidget* widget(const TControl* control) { return control ? control->m_impl->widget.data() : nullptr; }
    // Gives a control its widget; each class's constructor calls it once.
    static void attach(TControl* control, QWidget* widget);
};

inline QString QtText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string StdText(const QString& text)
{
    return text.toStdString();
}

inline QColor QtColorOf(TColor color)
{
    return QColor(color.R, color.G, color.B);
}

inline TColor ColorOf(const QColor& color)
{
    return TColor(color.red(), color.green(), color.blue());
}

// The program's pictures are compiled in under this prefix.
QString QtResourcePath(const std::string& resource);
QIcon QtResourceIcon(const std::string& resource);

QCursor QtCursorOf(TCursorHandle cursor);

// Hands a message posted to a form to the form's widget, as a sent
// TQtFormMessage that the widget's event filters see first.
struct TMessage;
void SendFormMessage(QWidget* window, const TMessage& message);

// Keys and modifiers between the layer's codes and Qt's.
int QtKeyOf(TKey key);
TKey KeyOf(int qtKey);
Qt::KeyboardModifiers QtModifiersOf(TShiftState shift);
TShiftState ShiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons);
