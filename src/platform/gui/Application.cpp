#include "Application.h"

#include "Form.h"

#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <stdexcept>

TApplication* Application = nullptr;

namespace {
TApplication::TErrorBoxHook errorBoxHook;

QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}
}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go first: their destructors may still need the application.
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        delete it->data();
    m_forms.clear();
    Application = nullptr;
}

void TApplication::Initialize()
{
    m_forms.clear();
    m_mainForm = nullptr;
}

TForm* TApplication::MainForm() const
{
    return m_mainForm.data();
}

void TApplication::adoptForm(TForm* form)
{
    m_forms.emplace_back(form);
    if (!m_mainForm)
        m_mainForm = form;
}

int TApplication::Run()
{
    if (!m_mainForm)
        return 0;
    m_mainForm->show();
    return exec();
}

void TApplication::Terminate()
{
    quit();
}

void TApplication::ProcessMessages()
{
    processEvents();
}

void TApplication::HandleException(const std::exception& error)
{
    HandleException(std::make_exception_ptr(std::runtime_error(error.what())));
}

void TApplication::HandleException(std::exception_ptr error)
{
    const QString caption = Title.isEmpty() ? applicationName() : Title;
    const QString text = messageOf(error);
    if (errorBoxHook) {
        errorBoxHook(caption, text);
        return;
    }
    QMessageBox::critical(activeWindow(), caption, text);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Only the main thread has an error box; elsewhere the exception
        // keeps its course.
        if (QThread::currentThread() != thread())
            throw;
        HandleException(std::current_exception());
    }
    return false;
}

void TApplication::SetErrorBoxHook(TErrorBoxHook hook)
{
    errorBoxHook = std::move(hook);
}

bool CallHandler(const std::function<void()>& handler)
{
    if (!handler)
        return true;
    try {
        handler();
        return true;
    } catch (...) {
        if (!Application)
            throw;
        Application->HandleException(std::current_exception());
    }
    return false;
}
