// A shortcut's click as Qt's own buttons give it: the button shows held down
// for a moment, then clicks. Keys that come again meanwhile only hold it down
// longer, so a repeating key clicks once.

#include "SpeedButton.h"
#include "hooks/SpeedButtonHooks.h"

#include "QtBackend.h"

#include <QTimer>

namespace {

constexpr int PressShownMs = 100;  // as long as Qt's buttons show it

}  // namespace

void SpeedButtonHooks::ShortCutClick(TSpeedButton& pressed)
{
    TSpeedButton* button = &pressed;
    QWidget* widget = TNative::widget(button);
    if (!widget)
        return;
    auto* timer = widget->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!timer) {
        // The widget's own: it goes with the button, and a click still to
        // come with it.
        timer = new QTimer(widget);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, widget, [button] {
            button->ShowPressed(false);
            button->Click();
        });
    }
    button->ShowPressed(true);
    timer->start(PressShownMs);
}
