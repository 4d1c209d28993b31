// The application object over QApplication: the event loop, the error box,
// and the last-resort catch around every event.

#include "Application.h"
#include "hooks/ApplicationHooks.h"

#include "Form.h"
#include "QtBackend.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program writes nothing, and the libraries under it should not write on
// its behalf where the program can prevent it. Run before Qt starts, for this
// process (and the programs it starts, which inherit the environment).
// - No session bus named: libdbus would start one of its own (dbus-launch and
//   a daemon that outlive the program, writing under ~/.dbus). An address of
//   an unknown kind makes every connection fail instead, and nothing starts.
// - No runtime folder named: Qt makes $TMPDIR/runtime-USER. Where the system
//   keeps the user's runtime folder (/run/user/UID, as a login session sets
//   it), it is named; otherwise Qt still makes its own, which stays empty.
void setUpProcessEnvironment()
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
}

// Catches what escapes an event handler, as a last resort: the layer's
// controls already catch around the handlers they call, since Qt's widget
// code is not built to let exceptions pass through it.
class QtApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            // Only the main thread has an error box; elsewhere the exception
            // keeps its course.
            if (QThread::currentThread() != thread() || !Application)
                throw;
            Application->HandleException(std::current_exception());
        }
        return false;
    }
};

}  // namespace

struct TApplication::Impl {
    // What Qt is given of the command line: the program's name alone. Every
    // argument is the program's, also one that Qt would take for an option
    // of its own (-platform, -reverse, -testability loads a library); Qt is
    // set up by its environment variables instead. Qt keeps a reference.
    int qtArgc = 1;
    char* qtArgv[2] = {nullptr, nullptr};
    std::unique_ptr<QtApplication> app;
    QTranslator qtTranslator;
};

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), m_impl(std::make_unique<Impl>())
{
    setUpProcessEnvironment();
    static char unnamed[] = "Quorvel";
    m_impl->qtArgv[0] = argc > 0 && argv[0] ? argv[0] : unnamed;
    m_impl->app = std::make_unique<QtApplication>(m_impl->qtArgc, m_impl->qtArgv);
    for (int i = 1; i < argc; ++i)
        m_arguments.emplace_back(argv[i]);
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go first: their destructors may still need the application.
    DestroyComponents();
    Application = nullptr;
}

void ApplicationHooks::Initialize(TApplication& application)
{
    // The desktop finds the program's entry, and so its icon and name, by the
    // program's file name in lower case, as it is installed.
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName().toLower());
    // The windows speak Russian; Qt's own dialogs (the file dialog, the error
    // box) should too, where Qt's translations are installed.
    if (TNative::impl(&application).qtTranslator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&TNative::impl(&application).qtTranslator);
}

int ApplicationHooks::RunLoop(TApplication&, TForm* mainForm)
{
    mainForm->Show();
    return QApplication::exec();
}

void ApplicationHooks::Terminate(TApplication&)
{
    QCoreApplication::quit();
}

void ApplicationHooks::ProcessMessages(TApplication&)
{
    QCoreApplication::processEvents();
}

void ApplicationHooks::ShowErrorBox(TApplication&, const std::string& caption, const std::string& text)
{
    QMessageBox::critical(QApplication::activeWindow(), QtText(caption), QtText(text));
}

std::string ApplicationHooks::ProgramName(const TApplication&)
{
    return StdText(QCoreApplication::applicationName());
}
