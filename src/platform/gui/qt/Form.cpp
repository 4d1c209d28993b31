// TForm over a top-level QWidget: posted messages, closing and its actions,
// keys, placing, and the modal show over a local event loop.

#include "Form.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtNative.h"
#include "hooks/FormHooks.h"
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
        if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::WindowActivate) {
            const bool handled = QWidget::event(event);
            TForm* f = form();
            if (f && event->type() == QEvent::WindowActivate)
                f->DoActivate();
            else if (f)
                f->DoDeactivate();
            return handled;
        }
        if (event->type() != TQtFormMessage::eventType())
            return QWidget::event(event);
        if (TForm* f = form()) {
            TMessage message = static_cast<TQtFormMessage*>(event)->Message;
            f->DoMessage(message);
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
        if (f->DoShortCut(KeyOf(key->key()), ShiftOf(key->modifiers(), {})))
            return accepted(key, true);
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

HWND FormHooks::Handle(const TForm& form)
{
    return TNative::impl(&form).handle;
}

void FormHooks::ApplyCaption(TForm& form)
{
    TNative::widget(&form)->setWindowTitle(QtText(form.Caption()));
}

void FormHooks::ApplyBorder(TForm& form)
{
    QWidget* window = TNative::widget(&form);
    const TFormBorderStyle style = form.BorderStyle();
    const TBorderIcons icons = form.BorderIcons();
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

void FormHooks::ApplyClientSize(TForm& form, int width, int height)
{
    if (form.BorderStyle() == TFormBorderStyle::bsSizeable)
        TNative::widget(&form)->resize(width, height);
    else
        TNative::widget(&form)->setFixedSize(width, height);
}

TSize FormHooks::ClientSize(const TForm& form)
{
    const QWidget* window = TNative::widget(&form);
    return TSize{window->width(), window->height()};
}

void FormHooks::ApplyColor(TForm& form)
{
    QWidget* window = TNative::widget(&form);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, QtColorOf(form.Color()));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

void FormHooks::ApplyIcon(TForm& form)
{
    TNative::widget(&form)->setWindowIcon(QtResourceIcon(form.Icon()));
}

// Linux desktops share no way to show a task's progress on a taskbar
// button: the form keeps the state.
void FormHooks::ApplyTaskbarProgress(TForm&) {}

void FormHooks::RequestClose(TForm& form)
{
    TNative::widget(&form)->close();
}

void FormHooks::ApplyMinimized(TForm& form)
{
    TNative::widget(&form)->showMinimized();
}

bool FormHooks::ModalShowRunning(const TForm& form)
{
    return TNative::impl(&form).modalLoop != nullptr;
}

void FormHooks::ApplyClosed(TForm& form, bool modalShow, bool release)
{
    auto& d = TNative::impl(&form);
    d.window->hide();
    // Destroyed, and the form with it, when the loop handles the deletion.
    if (release)
        d.window->deleteLater();
    if (modalShow)
        d.modalLoop->quit();
}

bool FormHooks::RunModal(TForm& form)
{
    auto& d = TNative::impl(&form);
    QPointer<QWidget> window = d.window;
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QEventLoop loop;
    d.modalLoop = &loop;
    {
        const TModalScope modal(&form);
        loop.exec(QEventLoop::DialogExec);
    }
    // A window freed meanwhile took the form with it.
    if (!window)
        return false;
    d.modalLoop = nullptr;
    window->setWindowModality(Qt::NonModal);
    return true;
}

TControl* FormHooks::FocusedControl(const TForm& form)
{
    // The focus may rest on a part of a control's widget (a list's viewport).
    for (const QWidget* w = TNative::widget(&form)->focusWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (TControl* control = QtControlOf(w))
            return control;
    return nullptr;
}

bool FormHooks::BlocksInput(const TForm& form)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != QtNative(&form);
}

