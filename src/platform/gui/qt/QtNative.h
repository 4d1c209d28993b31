#pragma once
// The Qt widgets behind the layer's objects, for the Qt window suites, which
// drive and inspect the real widgets. Nothing of the program uses it.

#include "Messages.h"

#include <QEvent>
#include <QIcon>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <optional>

class QFileDialog;

class TControl;
class TImage;
class TImageList;
class TLabel;
class TListView;
class TSpeedButton;

// The widget of a control that paints itself (a label, a speed button, a
// bevel, an image).
class QtGraphicWidget : public QWidget {
public:
    // The text the control shows, empty for none.
    QString text() const;
    // The room the text takes in the widget's font.
    QSize sizeHint() const override;

protected:
    using QWidget::QWidget;
};

// The widget behind a control or a form; a form's is its top-level window.
QWidget* QtNative(const TControl* control);
QtGraphicWidget* QtNative(const TLabel* label);
QtGraphicWidget* QtNative(const TSpeedButton* button);
QTreeWidget* QtNative(const TListView* list);
// The control a widget stands for, or none.
TControl* QtControlOf(const QWidget* widget);

QIcon QtPicture(const TImage* image);
// The picture at the index; a null icon for an index out of range.
QIcon QtIcon(const TImageList* images, int index);

// A message posted to a form, as the form's widget receives it: a sent event
// of this type, so that event filters on the widget see each message before
// the form handles it.
class TQtFormMessage final : public QEvent {
public:
    explicit TQtFormMessage(const TMessage& message);
    static QEvent::Type eventType();
    const TMessage Message;
};

// Test seam: when set, the open dialog is prepared as for showing it and
// handed to the answer function instead of being shown; the path it returns
// is taken, or a cancel for no answer or an empty one.
using TQtOpenDialogAnswer = std::function<std::optional<QString>(QFileDialog& dialog)>;
void SetOpenDialogAnswerHook(TQtOpenDialogAnswer answer);
