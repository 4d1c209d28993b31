// TControl over a QWidget, the cursors, the pictures' resource paths, and the
// widgets behind the layer's objects.

#include "QtBackend.h"
#include "QtNative.h"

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

void TControl::DestroyHandle()
{
    QWidget* widget = std::exchange(m_impl->widget, nullptr);
    if (!widget)
        return;
    if (auto* link = dynamic_cast<QtBackLink*>(widget))
        link->Control = nullptr;
    // A widget that is destroying itself takes the control with it, not the
    // other way round.
    if (!m_impl->widgetGoing)
        delete widget;
}

void TControl::SetName(const std::string& name)
{
    TComponent::SetName(name);
    if (m_impl->widget)
        m_impl->widget->setObjectName(QtText(name));
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    m_impl->widget->setGeometry(left, top, width, height);
}

void TControl::SetLeft(int left)
{
    m_impl->widget->move(left, m_impl->widget->y());
}

void TControl::SetTop(int top)
{
    m_impl->widget->move(m_impl->widget->x(), top);
}

int TControl::Left() const
{
    return m_impl->widget->x();
}

int TControl::Top() const
{
    return m_impl->widget->y();
}

int TControl::Width() const
{
    return m_impl->widget->width();
}

int TControl::Height() const
{
    return m_impl->widget->height();
}

void TControl::GetPreferredSize(int& width, int& height) const
{
    const QSize size = m_impl->widget->sizeHint();
    width = size.width();
    height = size.height();
}

bool TControl::Visible() const
{
    return m_impl->widget->isVisible();
}

void TControl::Show()
{
    m_impl->widget->show();
}

void TControl::Hide()
{
    m_impl->widget->hide();
}

void TControl::BringToFront()
{
    m_impl->widget->raise();
}

void TControl::SetFocus()
{
    m_impl->widget->setFocus();
}

void TControl::ApplyHint()
{
    m_impl->widget->setToolTip(QtText(ShownHint()));
}

void TControl::ApplyCursor()
{
    if (Cursor() == crDefault)
        m_impl->widget->unsetCursor();
    else
        m_impl->widget->setCursor(QtCursorOf(Screen->Cursor(Cursor())));
}

void TControl::SetFont(const std::string& name, int height, bool bold)
{
    QFont font(QtText(name));
    font.setPixelSize(height);
    // Only a bold font says so; otherwise the weight stays the parent's.
    if (bold)
        font.setBold(true);
    m_impl->widget->setFont(font);
}

// System cursors are handed out as their Qt shape, one up so that none is 0.
TCursorHandle LoadSystemCursor(TSystemCursor cursor)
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
