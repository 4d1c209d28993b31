// TControl over a QWidget, the cursors, the pictures' resource paths, and the
// widgets behind the layer's objects.

#include "QtBackend.h"
#include "QtNative.h"
#include "hooks/ControlHooks.h"
#include "hooks/ScreenHooks.h"

#include <QFont>

#include <utility>

TControl::TControl(TComponent* owner, TWinControl* parent)
    : TComponent(owner), m_impl(std::make_unique<Impl>()), m_parent(parent)
{
}

TControl::~TControl()
{
    DestroyHandle();
}

void TNative::attach(TControl* control, QWidget* widget)
{
    control->m_impl->widget = widget;
    widget->setObjectName(QtText(control->Name()));
}

void ControlHooks::DestroyHandle(TControl& control)
{
    auto& d = TNative::control(&control);
    QWidget* widget = std::exchange(d.widget, nullptr);
    if (!widget)
        return;
    if (auto* link = dynamic_cast<QtBackLink*>(widget))
        link->Control = nullptr;
    // A widget that is destroying itself takes the control with it, not the
    // other way round.
    if (!d.widgetGoing)
        delete widget;
}

void ControlHooks::ApplyName(TControl& control)
{
    if (QWidget* widget = TNative::widget(&control))
        widget->setObjectName(QtText(control.Name()));
}

void ControlHooks::ApplyBounds(TControl& control, const TRect& bounds)
{
    QWidget* widget = TNative::widget(&control);
    // A window's place and size are its frame's, as the desktop shows it;
    // its client area keeps what the frame does not take.
    if (widget->isWindow()) {
        const QRect frame = widget->frameGeometry();
        widget->move(bounds.Left, bounds.Top);
        widget->resize(bounds.Width() - (frame.width() - widget->width()),
                       bounds.Height() - (frame.height() - widget->height()));
    } else {
        widget->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
}

TRect ControlHooks::Bounds(const TControl& control)
{
    const QWidget* widget = TNative::widget(&control);
    const QRect r = widget->isWindow() ? widget->frameGeometry() : widget->geometry();
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TSize ControlHooks::PreferredSize(const TControl& control)
{
    const QSize size = TNative::widget(&control)->sizeHint();
    return TSize{size.width(), size.height()};
}

bool ControlHooks::Visible(const TControl& control)
{
    return TNative::widget(&control)->isVisible();
}

void ControlHooks::ApplyVisible(TControl& control, bool visible)
{
    TNative::widget(&control)->setVisible(visible);
}

void ControlHooks::BringToFront(TControl& control)
{
    TNative::widget(&control)->raise();
}

void ControlHooks::SetFocus(TControl& control)
{
    TNative::widget(&control)->setFocus();
}

void ControlHooks::ApplyHint(TControl& control)
{
    TNative::widget(&control)->setToolTip(QtText(control.ShownHint()));
}

void ControlHooks::ApplyCursor(TControl& control)
{
    QWidget* widget = TNative::widget(&control);
    if (control.Cursor() == crDefault)
        widget->unsetCursor();
    else
        widget->setCursor(QtCursorOf(Screen->Cursor(control.Cursor())));
}

// Qt's accessible interface names a widget by its accessible name.
void ControlHooks::ApplyAccessibleName(TControl& control)
{
    TNative::widget(&control)->setAccessibleName(QtText(control.AccessibleName()));
}

// A widget without a font of its own follows its parent's by itself.
void ControlHooks::ApplyFont(TControl& control)
{
    if (!control.HasOwnFont())
        return;
    const TFont own = control.ScreenFont();
    QFont font(QtText(own.Name));
    font.setPixelSize(own.Height);
    // Only a bold font says so; otherwise the weight stays the parent's.
    if (own.Bold)
        font.setBold(true);
    TNative::widget(&control)->setFont(font);
}

// System cursors are handed out as their Qt shape, one up so that none is 0.
TCursorHandle ScreenHooks::SystemCursor(TSystemCursor cursor)
{
    const Qt::CursorShape shape = cursor == TSystemCursor::scHand ? Qt::PointingHandCursor : Qt::ArrowCursor;
    return static_cast<TCursorHandle>(shape) + 1;
}

QCursor QtCursorOf(TCursorHandle cursor)
{
    if (cursor == 0)
        return QCursor(Qt::ArrowCursor);
    return QCursor(static_cast<Qt::CursorShape>(cursor - 1));
}

QString QtResourcePath(const std::string& resource)
{
    return QStringLiteral(":/pictures/") + QtText(resource);
}

QIcon QtResourceIcon(const std::string& resource)
{
    return QIcon(QtResourcePath(resource));
}

QWidget* QtNative(const TControl* control)
{
    return TNative::widget(control);
}

TControl* QtControlOf(const QWidget* widget)
{
    const auto* link = dynamic_cast<const QtBackLink*>(widget);
    return link ? link->Control : nullptr;
}
