// Hostile inputs through the real main window: each file is chosen through the
// open dialog's answer seam and hashed with the real button. What cannot be
// hashed as a whole regular file ends as a failed job (no digest, the window
// back to Idle, no message); what can is hashed to OpenSSL's MD5. Nothing is
// ever written: the suite's home, settings, cache, runtime and temporary
// folders all lie inside one folder whose every entry is compared before and
// after each job.

#include "Application.h"
#include "Label.h"
#include "MD5ThUnit.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "ReferenceMd5.h"
#include "qt/MessageEvent.h"
#include "SpeedButton.h"
#include "main.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString IdleCaption = QStringLiteral("Открыть");
const QString CopyHint = QStringLiteral("двойной щелчёк - копировать в буфер");
const QString RowNoReadPermission = QStringLiteral("no read permission");
// The one setting outside the suite's folder: where the unprivileged run of
// the permission row makes its own folder.
QByteArray originalTmpDir;

// The whole suite's writable world; set up in main before the application.
QTemporaryDir* world = nullptr;

std::string bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString referenceMd5(const std::string& path)
{
    return QString::fromStdString(ReferenceMd5OfFile(path));
}

bool writeFile(const std::string& path, qint64 size, quint32 seed)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(generator.bounded(256));
    const bool ok = ::write(fd, data.constData(), static_cast<size_t>(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

bool makeSparse(const std::string& path, qint64 size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, size) == 0;
    return ::close(fd) == 0 && ok;
}

// What a folder tree holds, entry by entry, as lstat sees it; access times
// are left out, since reading a file may move them.
struct Entry {
    mode_t type = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

std::optional<Entry> entryOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Entry{static_cast<mode_t>(st.st_mode & S_IFMT), st.st_size,
                 std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                 std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

Snapshot snapshot(const std::string& root)
{
    Snapshot result;
    if (auto e = entryOf(root))
        result[root] = *e;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().native();
        if (auto e = entryOf(path))
            result[path] = *e;
    }
    return result;
}

QString describe(const Snapshot& before, const Snapshot& after)
{
    QStringList lines;
    for (const auto& [path, entry] : after) {
        const auto it = before.find(path);
        if (it == before.end())
            lines << QStringLiteral("new: ") + QString::fromStdString(path);
        else if (!(it->second == entry))
            lines << QStringLiteral("changed: ") + QString::fromStdString(path);
    }
    for (const auto& [path, entry] : before)
        if (!after.count(path))
            lines << QStringLiteral("gone: ") + QString::fromStdString(path);
    return lines.join(QLatin1Char('\n'));
}

// Runs an action just before the window handles one of its messages: the
// start message, or the first progress report once it has been shown.
class MessageHook final : public QObject {
public:
    explicit MessageHook(TMainForm* form) : m_form(form), m_receiver(MessageReceiver(form->Handle()))
    {
        m_receiver->installEventFilter(this);  // the object that carries the form's messages
    }
    ~MessageHook() override
    {
        if (m_receiver)
            m_receiver->removeEventFilter(this);
    }
    std::function<void()> beforeStart;
    std::function<void()> afterFirstPercentage;
    int percentages = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != TMessageEvent::eventType())
            return false;
        const TMessage message = static_cast<TMessageEvent*>(event)->Message;
        if (message.Msg == WM_USER + 1 && beforeStart) {
            std::exchange(beforeStart, nullptr)();
        } else if (message.Msg == WM_USER + 2) {
            watched->event(event);
            if (++percentages == 1 && afterFirstPercentage
                && m_form->MdLabel->Caption().startsWith(QStringLiteral("обработка: ")))
                std::exchange(afterFirstPercentage, nullptr)();
            return true;
        }
        return false;
    }

private:
    QPointer<TMainForm> m_form;
    QPointer<QObject> m_receiver;
};

}  // namespace

class TestHostile final : public QObject {
    Q_OBJECT

private:
    std::string casePath(const QString& name) const { return m_case + '/' + bytes(name); }
    // The file's entry as the test itself changed it, so that the comparison
    // after the job sees only what the program did.
    void tookChange(const std::string& path);
    void runUnprivileged(const QString& row);

    std::unique_ptr<TMainForm> m_form;
    std::string m_case;  // this row's folder
    std::optional<std::string> m_answer;
    int m_dialogCalls = 0;
    QList<QPair<QString, QString>> m_errorBoxes;
    Snapshot m_expected;
    int m_socket = -1;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void hostileInputs_data();
    void hostileInputs();
};

void TestHostile::tookChange(const std::string& path)
{
    for (const std::string& p : {path, std::filesystem::path(path).parent_path().native()}) {
        if (auto e = entryOf(p))
            m_expected[p] = *e;
        else
            m_expected.erase(p);
    }
}

void TestHostile::initTestCase()
{
    QVERIFY(world && world->isValid());
    Application->Title = QStringLiteral("Talvane Team");
    // The answer goes in as file-system bytes: one row's name is not UTF-8.
    TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> {
        ++m_dialogCalls;
        return std::exchange(m_answer, std::nullopt);
    });
    TApplication::SetErrorBoxHook([this](const QString& caption, const QString& text) {
        m_errorBoxes.append({caption, text});
    });

    // One job through a window first, so that whatever Qt sets up once in the
    // suite's home (font caches and the like) is there before any comparison.
    TMainForm warmUp;
    warmUp.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warmUp));
    const std::string file = world->filePath(QStringLiteral("warm-up.bin")).toStdString();
    QVERIFY(writeFile(file, 70000, 1));
    m_answer = file;
    QTest::mouseClick(warmUp.StartBt, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(warmUp.MdLabel->Tag == 1, 60000);
    QCOMPARE(warmUp.MdLabel->Caption(), referenceMd5(file));
    (void)warmUp.grab();
}

void TestHostile::cleanupTestCase()
{
    TOpenDialog::SetAnswerBytesHook(nullptr);
    TApplication::SetErrorBoxHook(nullptr);
}

void TestHostile::init()
{
    static int row = 0;
    m_case = world->filePath(QStringLiteral("files/row%1").arg(++row)).toStdString();
    QVERIFY(QDir().mkpath(QString::fromStdString(m_case)));
    m_answer.reset();
    m_dialogCalls = 0;
    m_errorBoxes.clear();
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestHostile::cleanup()
{
    m_form.reset();
    if (m_socket >= 0)
        ::close(std::exchange(m_socket, -1));
    std::error_code ignored;
    std::filesystem::permissions(m_case, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_case, ignored);
}

void TestHostile::hostileInputs_data()
{
    // hashes: the file must be hashed to OpenSSL's digest; otherwise the job
    // must fail quietly.
    QTest::addColumn<bool>("hashes");

    QTest::newRow("missing file") << false;
    QTest::newRow("directory") << false;
    QTest::newRow("FIFO with no writer") << false;
    QTest::newRow("character device /dev/zero") << false;
    QTest::newRow("socket") << false;
    QTest::newRow("dangling symlink") << false;
    QTest::newRow("symlink loop") << false;
    QTest::newRow("deleted between choosing and hashing") << false;
    QTest::newRow("truncated while hashed") << false;
    QTest::newRow("grows while hashed") << false;
    QTest::newRow("overwritten ahead of the reader while hashed") << false;
    QTest::newRow(qPrintable(RowNoReadPermission)) << false;

    QTest::newRow("name in Cyrillic") << true;
    QTest::newRow("name with spaces and quotes") << true;
    QTest::newRow("name not valid UTF-8") << true;
    QTest::newRow("path longer than 255 bytes") << true;
    QTest::newRow("symlink to a regular file") << true;
    QTest::newRow("empty file") << true;
}

void TestHostile::hostileInputs()
{
    QFETCH(bool, hashes);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    MessageHook hook(m_form.get());

    // Large enough that the worker is still far from the end when the first
    // percentage is on show; sparse, so it costs no disk.
    constexpr qint64 large = qint64(256) << 20;
    std::string chosen;    // what the dialog answers
    std::string contents;  // where the expected digest is read from
    QString expected;
    bool mutates = false;  // the row changes the file while it is hashed

    if (row == QLatin1String("missing file")) {
        chosen = casePath(QStringLiteral("no such file.bin"));
    } else if (row == QLatin1String("directory")) {
        chosen = casePath(QStringLiteral("a folder"));
        QVERIFY(::mkdir(chosen.c_str(), 0755) == 0);
        QVERIFY(writeFile(chosen + "/inside.bin", 1000, 2));
    } else if (row == QLatin1String("FIFO with no writer")) {
        chosen = casePath(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(chosen.c_str(), 0644) == 0);
    } else if (row == QLatin1String("character device /dev/zero")) {
        chosen = "/dev/zero";
    } else if (row == QLatin1String("socket")) {
        chosen = casePath(QStringLiteral("socket"));
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(chosen.size() < sizeof address.sun_path);
        std::memcpy(address.sun_path, chosen.c_str(), chosen.size() + 1);
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(m_socket >= 0);
        QVERIFY(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(m_socket, 1) == 0);
    } else if (row == QLatin1String("dangling symlink")) {
        chosen = casePath(QStringLiteral("dangling"));
        QVERIFY(::symlink("gone/none.bin", chosen.c_str()) == 0);
    } else if (row == QLatin1String("symlink loop")) {
        chosen = casePath(QStringLiteral("loop-a"));
        QVERIFY(::symlink("loop-b", chosen.c_str()) == 0);
        QVERIFY(::symlink("loop-a", casePath(QStringLiteral("loop-b")).c_str()) == 0);
    } else if (row == QLatin1String("deleted between choosing and hashing")) {
        chosen = casePath(QStringLiteral("deleted.bin"));
        QVERIFY(writeFile(chosen, 100000, 3));
        hook.beforeStart = [&] {
            QVERIFY(::unlink(chosen.c_str()) == 0);
            tookChange(chosen);
        };
    } else if (row == QLatin1String("truncated while hashed")) {
        chosen = casePath(QStringLiteral("truncated.bin"));
        QVERIFY(makeSparse(chosen, large));
        mutates = true;
        hook.afterFirstPercentage = [&] {
            QVERIFY(::truncate(chosen.c_str(), large / 2) == 0);
            tookChange(chosen);
        };
    } else if (row == QLatin1String("grows while hashed")) {
        chosen = casePath(QStringLiteral("growing.bin"));
        QVERIFY(makeSparse(chosen, large));
        mutates = true;
        hook.afterFirstPercentage = [&] {
            QFile file(QString::fromStdString(chosen));
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(QByteArray(65536, 'x')), qint64(65536));
            file.close();
            tookChange(chosen);
        };
    } else if (row == QLatin1String("overwritten ahead of the reader while hashed")) {
        // Same size before and after: only the times tell. They are set far
        // back first, so that the change shows whatever the clock's grain.
        chosen = casePath(QStringLiteral("rewritten.bin"));
        QVERIFY(makeSparse(chosen, large));
        const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        QVERIFY(::utimensat(AT_FDCWD, chosen.c_str(), old, 0) == 0);
        mutates = true;
        hook.afterFirstPercentage = [&] {
            const int fd = ::open(chosen.c_str(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            const QByteArray patch(4096, '\xAA');
            QCOMPARE(::pwrite(fd, patch.constData(), 4096, large - 8192), ssize_t(4096));
            ::close(fd);
            tookChange(chosen);
        };
    } else if (row == RowNoReadPermission) {
        if (::geteuid() == 0) {
            runUnprivileged(row);
            return;
        }
        chosen = casePath(QStringLiteral("locked.bin"));
        QVERIFY(writeFile(chosen, 100000, 4));
        QVERIFY(::chmod(chosen.c_str(), 0) == 0);
        const int fd = ::open(chosen.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            QSKIP("this user reads files without read permission (a capability overrides it)");
        }
        QCOMPARE(errno, EACCES);
    } else if (row == QLatin1String("name in Cyrillic")) {
        chosen = casePath(QStringLiteral("Контрольная сумма ёжика.bin"));
        QVERIFY(writeFile(chosen, 100000, 5));
    } else if (row == QLatin1String("name with spaces and quotes")) {
        chosen = casePath(QStringLiteral("  it's a \"quoted\" `name` .bin "));
        QVERIFY(writeFile(chosen, 70000, 6));
    } else if (row == QLatin1String("name not valid UTF-8")) {
        // Latin-1 and a lone continuation byte: fine for the file system,
        // nothing a QString (or Qt's own file dialog) can carry.
        chosen = m_case + "/caf\xe9 \x80\xff.bin";
        QVERIFY(writeFile(chosen, 2 * qint64(BufSize), 7));
        QVERIFY(QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(chosen))).toStdString() != chosen);
    } else if (row == QLatin1String("path longer than 255 bytes")) {
        std::string folder = m_case;
        for (char c : std::string("abcde")) {
            folder += '/' + std::string(60, c);
            QVERIFY(::mkdir(folder.c_str(), 0755) == 0);
        }
        chosen = folder + "/" + std::string(40, 'f') + ".bin";
        QVERIFY(chosen.size() > 255);
        QVERIFY(writeFile(chosen, qint64(BufSize) + 1, 8));
    } else if (row == QLatin1String("symlink to a regular file")) {
        contents = casePath(QStringLiteral("target.bin"));
        QVERIFY(writeFile(contents, 150001, 9));
        chosen = casePath(QStringLiteral("link.bin"));
        QVERIFY(::symlink("target.bin", chosen.c_str()) == 0);
    } else if (row == QLatin1String("empty file")) {
        chosen = casePath(QStringLiteral("empty.bin"));
        QVERIFY(writeFile(chosen, 0, 10));
    } else {
        QFAIL("row without a set-up");
    }
    if (hashes) {
        expected = referenceMd5(contents.empty() ? chosen : contents);
        QCOMPARE(expected.size(), 32);
        if (row == QLatin1String("empty file"))
            QCOMPARE(expected, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));  // RFC 1321, A.5
    }

    const std::string worldPath = world->path().toStdString();
    m_expected = snapshot(worldPath);
    const int threadsBefore = UnnamedThreadCount();

    m_answer = chosen;
    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
    QCOMPARE(m_dialogCalls, 1);
    QCOMPARE(m_form->FileDat()->FilePath + m_form->FileDat()->FileName, chosen);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Tag == 1, 120000);
    if (mutates)
        QVERIFY2(hook.percentages > 0 && !hook.afterFirstPercentage, "the file was not changed while hashed");
    if (hook.beforeStart)
        QFAIL("the start message never came");

    // Idle, as after any job that ran to its end.
    QCOMPARE(m_form->StartBt->Caption(), IdleCaption);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
    QCOMPARE(m_form->MdLabel->Hint(), CopyHint);
    QCOMPARE(m_form->MdLabel->toolTip(), CopyHint);
    QCOMPARE(m_form->MdLabel->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(m_errorBoxes.isEmpty());

    if (hashes) {
        QCOMPARE(m_form->MdLabel->Caption(), expected);
        QCOMPARE(QString::fromStdString(m_form->FileDat()->MD5Str), expected);
    } else {
        QVERIFY(m_form->FileDat()->MD5Str.empty());
        QCOMPARE(m_form->MdLabel->Caption(), QString());
    }

    // No worker left, nothing written anywhere, late reports change nothing.
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    const QString shown = m_form->MdLabel->Caption();
    QTest::qWait(100);
    QCOMPARE(m_form->MdLabel->Caption(), shown);
    QCOMPARE(m_form->MdLabel->Tag, 1);
    const Snapshot after = snapshot(worldPath);
    QVERIFY2(after == m_expected, qPrintable(describe(m_expected, after)));
}

// A root test reads any file whatever its permissions, so the row runs again
// in a child process as the unprivileged user nobody. The child is started
// with posix_spawn rather than QProcess: ThreadSanitizer takes the way Qt
// starts a process for a fork of this one and then refuses it new threads.
void TestHostile::runUnprivileged(const QString& row)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("running as root and setpriv is not installed: cannot drop to an unprivileged user");

    const std::string program = QFile::encodeName(setpriv).toStdString();
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    const std::string function = "hostileInputs:" + row.toStdString();
    std::vector<std::string> arguments = {program, "--reuid=65534", "--regid=65534", "--clear-groups",
                                          "--inh-caps=-all", self, function};
    // The child makes its own folder where this run's were made; it cannot
    // enter this process's.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "TMPDIR=", 7) != 0)
            environment.emplace_back(*variable);
    environment.push_back("TMPDIR=" + originalTmpDir.toStdString());
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int output[2];
    QVERIFY(::pipe2(output, O_CLOEXEC) == 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    QByteArray bytes;
    if (spawned == 0) {
        char chunk[4096];
        ssize_t got;
        while ((got = ::read(output[0], chunk, sizeof chunk)) != 0) {
            if (got > 0)
                bytes.append(chunk, got);
            else if (errno != EINTR)
                break;
        }
    }
    ::close(output[0]);
    QVERIFY2(spawned == 0, std::strerror(spawned));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const QString text = QString::fromLocal8Bit(bytes);
    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;

    const QString passed = QStringLiteral("PASS   : TestHostile::hostileInputs(%1)").arg(row);
    const QString skipped = QStringLiteral("SKIP   : TestHostile::hostileInputs(%1)").arg(row);
    if (exited && (code == 126 || code == 127))
        QSKIP(qPrintable(QStringLiteral("cannot run the test as user nobody (is the build folder "
                                        "open to all?):\n") + text));
    if (exited && code == 0 && text.contains(skipped))
        QSKIP(qPrintable(QStringLiteral("the unprivileged run skipped:\n") + text));
    QVERIFY2(exited && code == 0 && text.contains(passed),
             qPrintable(QStringLiteral("the unprivileged run failed (status %1):\n").arg(status) + text));
    qInfo().noquote() << "ran as user nobody:" << passed;
}

int main(int argc, char* argv[])
{
    // Home, settings, caches, runtime and temporary files all go into one
    // fresh folder, so that the comparison around each job covers them.
    originalTmpDir = qgetenv("TMPDIR");
    if (originalTmpDir.isEmpty())
        originalTmpDir = "/tmp";
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/tst_hostile-XXXXXX"));
    if (!root.isValid())
        return 1;
    world = &root;
    for (const char* folder : {"home", "runtime", "tmp", "cwd", "files"})
        QDir().mkpath(root.filePath(QString::fromLatin1(folder)));
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("runtime"))).constData(), 0700);
    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_STATE_HOME");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));
    qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));
    if (::chdir(QFile::encodeName(root.filePath(QStringLiteral("cwd"))).constData()) != 0)
        return 1;

    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHostile test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int status = QTest::qExec(&test, argc, argv);
    world = nullptr;
    return status;
}

#include "tst_hostile.moc"
