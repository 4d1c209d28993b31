#include "Application.h"

#include "Form.h"

#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
// The program writes nothing, and the libraries under it should not write on
// its behalf where the program can prevent it. Run before Qt starts, for this
// process (and the programs it starts, which inherit the environment).
// - No session bus named: libdbus would start one of its own (dbus-launch and
//   a daemon that outlive the program, writing under ~/.dbus). An address of
//   an unknown kind makes every connection fail instead, and nothing starts.
// - No runtime folder named: Qt makes $TMPDIR/runtime-USER. Where the system
//   keeps the user's runtime folder (/run/user/UID, as a login session sets
//   it), it is named; otherwise Qt still makes its own, which stays empty.
int& setUpProcessEnvironment(int& argc)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/run/user/" + std::to_string(::geteuid());
        struct stat st {};
        if (::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 07777) == 0700)
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(setUpProcessEnvironment(argc), argv)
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
