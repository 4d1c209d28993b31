// TForm over a top-level QWidget: posted messages, closing and its actions,
// keys, placing, and the modal show over a local event loop.

#include "Form.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtNative.h"
#include "SpeedButton.h"
#include "qt/PostedEvents.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>

struct TForm::Impl {
    class Window;
    Window* window = nullptr;
    HWND handle = 0;
    QEventLoop* modalLoop = nullptr;
};

// A member of the form's Impl, so that it reaches the form's message handler.
class TForm::Impl::Window final : public QWidget, public QtBackLink {
public:
    Window(TForm* form, QWidget* owner)
        : QWidget(owner, owner ? Qt::Dialog : Qt::Window), QtBackLink(form)
    {
        // Key preview: a key pressed in this window reaches the application's
        // filters before the focused widget.
        InstallApplicationEventFilter(this);
    }

    ~Window() override
    {
        // Closed with caFree: the form goes with its window.
        if (TForm* f = form()) {
            Control = nullptr;
            TNative::control(f).widgetGoing = true;
            delete f;
        }
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != TQtFormMessage::eventType())
            return QWidget::event(event);
        if (TForm* f = form()) {
            TMessage message = static_cast<TQtFormMessage*>(event)->Message;
            CallHandler([&] { f->WndProc(message); });
        }
        return true;
    }

    void closeEvent(QCloseEvent* event) override
    {
        TForm* f = form();
        if (!f) {
            event->accept();
            return;
        }
        // The form's close rule hides the window, or keeps it; the event
        // says which, so that close() reports it.
        f->DoCloseRequest();
        event->setAccepted(!isVisible());
    }

    // The speed buttons' shortcuts, then key preview: every key press
    // delivered to a widget of this window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        TForm* f = form();
        if (!f || widget->window() != this)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Wherever in the window the key lands: a shortcut it matches is
        // taken there, and one it does not match stays unmatched further up.
        if (TSpeedButton* button = TSpeedButton::ShortCutTarget(f, KeyOf(key->key()), ShiftOf(key->modifiers(), {}))) {
            QtShortCutClick(button);
            return accepted(key, true);
        }
        // Only where the key is delivered first, not again on its way up
        // from a widget that left it alone.
        if (widget != (focusWidget() ? focusWidget() : this))
            return false;
        return accepted(key, f->DoKeyPreview(KeyOf(key->key()), ShiftOf(key->modifiers(), QGuiApplication::mouseButtons())));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        TForm* f = form();
        if (f && accepted(event, f->DoKeyDown(KeyOf(event->key()), ShiftOf(event->modifiers(), QGuiApplication::mouseButtons()))))
            return;
        QWidget::keyPressEvent(event);
    }

    static bool accepted(QKeyEvent* event, bool usedUp)
    {
        if (usedUp)
            event->accept();
        return usedUp;
    }

    void showEvent(QShowEvent* event) override
    {
        TForm* f = form();
        if (f && f->DoFirstShow() && parentWidget()) {
            const QRect owner = parentWidget()->window()->frameGeometry();
            move(owner.center().x() - width() / 2, owner.center().y() - height() / 2);
        }
        QWidget::showEvent(event);
    }

private:
    TForm* form() const { return static_cast<TForm*>(Control); }
};

TQtFormMessage::TQtFormMessage(const TMessage& message) : QEvent(eventType()), Message(message) {}

void SendFormMessage(QWidget* window, const TMessage& message)
{
    TQtFormMessage event(message);
    QCoreApplication::sendEvent(window, &event);
}

QEvent::Type TQtFormMessage::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TForm::TForm(TComponent* owner) : TWinControl(owner, nullptr), m_impl(std::make_unique<Impl>())
{
    const auto* ownerControl = dynamic_cast<const TControl*>(owner);
    QWidget* ownerWindow = ownerControl ? TNative::widget(ownerControl)->window() : nullptr;
    auto* window = new Impl::Window(this, ownerWindow);
    m_impl->window = window;
    m_color = ColorOf(window->palette().color(QPalette::Window));
    TNative::attach(this, window);
    // The one place a form asks the core for its handle.
    m_impl->handle = AllocateHWnd([window](TMessage& message) { SendFormMessage(window, message); });
}

TForm::~TForm()
{
    if (m_impl->modalLoop)
        m_impl->modalLoop->quit();
    DeallocateHWnd(m_impl->handle);
    DestroyComponents();
    DestroyHandle();
}

HWND TForm::Handle() const
{
    return m_impl->handle;
}

void TForm::SetCaption(const std::string& caption)
{
    m_impl->window->setWindowTitle(QtText(caption));
}

std::string TForm::Caption() const
{
    return StdText(m_impl->window->windowTitle());
}

void TForm::SetBorder(TFormBorderStyle style, TBorderIcons icons)
{
    QWidget* window = m_impl->window;
    m_borderStyle = style;
    // An owned window is its owner's dialog for the window manager.
    const bool owned = window->parentWidget() != nullptr;
    Qt::WindowFlags flags = style == TFormBorderStyle::bsDialog || owned ? Qt::Dialog : Qt::Window;
    if (style == TFormBorderStyle::bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons.Minimize && style != TFormBorderStyle::bsDialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if (icons.Maximize && style == TFormBorderStyle::bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    window->setWindowFlags(flags);
    if (style != TFormBorderStyle::bsSizeable)
        window->setFixedSize(window->size());
}

void TForm::SetClientSize(int width, int height)
{
    if (m_borderStyle == TFormBorderStyle::bsSizeable)
        m_impl->window->resize(width, height);
    else
        m_impl->window->setFixedSize(width, height);
}

int TForm::ClientWidth() const
{
    return m_impl->window->width();
}

int TForm::ClientHeight() const
{
    return m_impl->window->height();
}

void TForm::ApplyColor()
{
    QPalette pal = m_impl->window->palette();
    pal.setColor(QPalette::Window, QtColorOf(m_color));
    m_impl->window->setPalette(pal);
    m_impl->window->setAutoFillBackground(true);
}

void TForm::SetIcon(const std::string& resource)
{
    m_impl->window->setWindowIcon(QtResourceIcon(resource));
}

void TForm::Close()
{
    m_impl->window->close();
}

void TForm::ApplyMinimized()
{
    m_impl->window->showMinimized();
}

bool TForm::ModalShowRunning() const
{
    return m_impl->modalLoop != nullptr;
}

void TForm::ApplyClosed(bool modalShow, bool release)
{
    m_impl->window->hide();
    // Destroyed, and the form with it, when the loop handles the deletion.
    if (release)
        m_impl->window->deleteLater();
    if (modalShow)
        m_impl->modalLoop->quit();
}

int TForm::ShowModal()
{
    ModalResult = mrNone;
    QPointer<QWidget> window = m_impl->window;
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QEventLoop loop;
    m_impl->modalLoop = &loop;
    {
        const TModalScope modal(this);
        loop.exec(QEventLoop::DialogExec);
    }
    // A window freed meanwhile took the form with it.
    if (!window)
        return mrCancel;
    m_impl->modalLoop = nullptr;
    window->setWindowModality(Qt::NonModal);
    return ModalResult;
}

bool ToolkitBlocksInput(const TForm* form)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != QtNative(form);
}

