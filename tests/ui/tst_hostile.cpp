// Hostile inputs through the real main window: each file is chosen through the
// open dialog's answer seam and hashed with the real button. What cannot be
// hashed as a whole regular file ends as a failed job that says why (no
// digest, the reason in the label, nothing to copy, the window back to Idle,
// no message); what can is hashed to OpenSSL's MD5 (to md5sum's,
// for files whose size is not their length). Nothing is ever written: the
// suite's home, settings, cache, runtime and temporary folders all lie inside
// one folder whose every entry is compared before the application object
// exists, and before and after each job. Stop and closing never wait for a
// worker blocked in the kernel by a file system that holds its read or open.

#include "Application.h"
#include "ChildProcess.h"
#include "Clipboard.h"
#include "TestFs.h"
#include "Label.h"
#include "MD5ThUnit.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "QtNative.h"
#include "ReferenceMd5.h"
#include "SpeedButton.h"
#include "UiTestSupport.h"
#include "main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <spawn.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString IdleCaption = QStringLiteral("Открыть");
const QString CopyHint = QStringLiteral("двойной щелчёк - копировать в буфер");
const QString RowNoReadPermission = QStringLiteral("no read permission");
const QString RowOtherUsersFile = QStringLiteral("another user's file, no lease");
// The one setting outside the suite's folder: where the unprivileged run of
// the permission row makes its own folder.
QByteArray originalTmpDir;

// The whole suite's writable world; set up in main before the application.
QTemporaryDir* world = nullptr;
// The world as it was before the application object existed.
struct Entry;
std::map<std::string, Entry>* beforeApplication = nullptr;
// Set in a child run started by the suite: no runtime folder and no session
// bus named in the environment.
bool bareEnvironment = false;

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

// What the tests' own FUSE instances and children need: a folder outside the
// compared world.
std::string outsideWorld()
{
    return originalTmpDir.toStdString();
}

std::string md5sumOf(const std::string& path)
{
    const std::string output = CommandOutput({"/usr/bin/md5sum", path});
    return output.size() >= 32 ? output.substr(0, 32) : std::string();
}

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
    explicit MessageHook(TMainForm* form) : m_form(form), m_window(QtNative(form))
    {
        m_window->installEventFilter(this);
    }
    ~MessageHook() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    std::function<void()> beforeStart;
    std::function<void()> afterFirstPercentage;
    int percentages = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != TQtFormMessage::eventType())
            return false;
        const TMessage message = static_cast<TQtFormMessage*>(event)->Message;
        if (message.Msg == WM_USER + 1 && beforeStart) {
            std::exchange(beforeStart, nullptr)();
        } else if (message.Msg == WM_USER + 2) {
            watched->event(event);
            if (++percentages == 1 && afterFirstPercentage
                && QText(m_form->MdLabel->Caption()).startsWith(QStringLiteral("обработка: ")))
                std::exchange(afterFirstPercentage, nullptr)();
            return true;
        }
        return false;
    }

private:
    TMainForm* m_form;
    QPointer<QWidget> m_window;  // goes with the form
};

// With no runtime folder named and none kept by the system for the user
// (/run/user/UID), Qt makes an empty private one, $TMPDIR/runtime-USER, as in
// every Qt program; that alone is let pass, and only in the bare run.
void allowQtRuntimeFolder(Snapshot& expected, const Snapshot& now)
{
    const passwd* user = ::getpwuid(::geteuid());
    if (!bareEnvironment || !user)
        return;
    const std::string tmp = world->filePath(QStringLiteral("tmp")).toStdString();
    const std::string qtRuntime = tmp + "/runtime-" + user->pw_name;
    const std::string systemRuntime = "/run/user/" + std::to_string(::geteuid());
    const auto it = now.find(qtRuntime);
    if (::access(systemRuntime.c_str(), F_OK) == 0 || it == now.end() || it->second.type != S_IFDIR
        || !std::filesystem::is_empty(qtRuntime))
        return;
    expected[qtRuntime] = it->second;
    expected[tmp] = now.at(tmp);
}

bool WaitUntilSeen(TestFs& fs, const std::string& event)
{
    QElapsedTimer waited;
    waited.start();
    while (!fs.Seen(event) && waited.elapsed() < 20000)
        QTest::qWait(1);
    return fs.Seen(event);
}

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
    void stopAndCloseNeverWaitForABlockedWorker_data();
    void stopAndCloseNeverWaitForABlockedWorker();
    void programEndsWithAWorkerStuckInTheKernel();
    void nothingWrittenWithoutRuntimeFolderOrSessionBus();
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
    Application->Title = "Talvane Team";
    // The answer goes in as file-system bytes: one row's name is not UTF-8.
    TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> {
        ++m_dialogCalls;
        return std::exchange(m_answer, std::nullopt);
    });
    TApplication::SetErrorBoxHook([this](const std::string& caption, const std::string& text) {
        m_errorBoxes.append({QText(caption), QText(text)});
    });

    // One job through a window first, so that whatever Qt sets up once in the
    // suite's home (font caches and the like) is there before any comparison.
    TMainForm warmUp;
    warmUp.Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(&warmUp)));
    const std::string file = world->filePath(QStringLiteral("warm-up.bin")).toStdString();
    QVERIFY(writeFile(file, 70000, 1));
    m_answer = file;
    QTest::mouseClick(QtNative(warmUp.StartBt), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(warmUp.MdLabel->Tag == 1, 60000);
    QCOMPARE(QText(warmUp.MdLabel->Caption()), referenceMd5(file));
    (void)QtNative(&warmUp)->grab();

    // Nothing was written from before the application object existed to here,
    // the first window and its job included, but the test's own file.
    QVERIFY(beforeApplication);
    Snapshot expected = *beforeApplication;
    for (const std::string& p : {file, world->path().toStdString()})
        if (auto e = entryOf(p))
            expected[p] = *e;
    const Snapshot now = snapshot(world->path().toStdString());
    allowQtRuntimeFolder(expected, now);
    QVERIFY2(now == expected, qPrintable(describe(expected, now)));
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
    m_form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(m_form.get())));
    // The window's first look at the clipboard is over, its thread gone.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->ReadingClipboardChange(), 10000);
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
    // reason: why the job must fail, as the label says it; empty: the file
    // must be hashed to OpenSSL's digest.
    QTest::addColumn<QString>("reason");
    const QString notFound = QStringLiteral("файл не найден");
    const QString denied = QStringLiteral("нет доступа к файлу");
    const QString notRegular = QStringLiteral("это не обычный файл");
    const QString inUse = QStringLiteral("файл занят другой программой");
    const QString changed = QStringLiteral("файл изменился во время чтения");
    const QString readError = QStringLiteral("ошибка чтения файла");

    QTest::newRow("missing file") << notFound;
    QTest::newRow("directory") << notRegular;
    QTest::newRow("FIFO with no writer") << notRegular;
    QTest::newRow("character device /dev/zero") << notRegular;
    QTest::newRow("socket") << notRegular;
    QTest::newRow("dangling symlink") << notFound;
    QTest::newRow("symlink loop") << notFound;
    QTest::newRow("deleted between choosing and hashing") << notFound;
    QTest::newRow("truncated while hashed") << changed;
    QTest::newRow("grows while hashed") << changed;
    QTest::newRow("overwritten ahead of the reader while hashed") << changed;
    QTest::newRow(qPrintable(RowNoReadPermission)) << denied;
    QTest::newRow("FIFO with a writer waiting in open") << notRegular;
    QTest::newRow("pseudo-terminal multiplexer /dev/ptmx") << notRegular;
    // Its size promised more than it gave: it cannot be told from a file
    // that shrank while it was read.
    QTest::newRow("FUSE file that ends before its size") << changed;
    QTest::newRow("FUSE file whose reads fail part-way") << readError;
    QTest::newRow("held open for writing by another program") << inUse;
    QTest::newRow("mapped writable by another program") << inUse;
    // Opened and closed again, nothing written: the lease is taken again at
    // the end, and the digest is the file's.
    QTest::newRow("opened for writing by another program while hashed") << QString();

    QTest::newRow("name in Cyrillic") << QString();
    QTest::newRow("name with spaces and quotes") << QString();
    QTest::newRow("name not valid UTF-8") << QString();
    QTest::newRow("path longer than 255 bytes") << QString();
    QTest::newRow("symlink to a regular file") << QString();
    QTest::newRow("empty file") << QString();
    QTest::newRow("/proc file that reports 0 bytes") << QString();
    QTest::newRow("FUSE file that reports half its length") << QString();
    QTest::newRow("FUSE file that reports 0 bytes") << QString();
    QTest::newRow(qPrintable(RowOtherUsersFile)) << QString();
}

void TestHostile::hostileInputs()
{
    QFETCH(QString, reason);
    const bool hashes = reason.isEmpty();
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    MessageHook hook(m_form.get());

    // Large enough that the worker is still far from the end when the first
    // percentage is on show; sparse, so it costs no disk.
    constexpr qint64 large = qint64(256) << 20;
    std::string chosen;    // what the dialog answers
    std::string contents;  // where the expected digest is read from
    QString expected;
    bool mutates = false;  // the row changes the file while it is hashed
    std::optional<TestFs> fs;
    std::optional<ChildProcess> other;  // another program at work on the file
    int ptyWatch = -1;
    auto needFs = [&]() -> bool {
        fs.emplace(outsideWorld());
        return fs->Available();
    };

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
    } else if (row == QLatin1String("FIFO with a writer waiting in open")) {
        chosen = casePath(QStringLiteral("pipe-with-writer"));
        QVERIFY(::mkfifo(chosen.c_str(), 0644) == 0);
        other.emplace(std::vector<std::string>{"fifo-writer", chosen});
        QTRY_COMPARE(QString::fromStdString(other->WaitChannel()), QStringLiteral("wait_for_partner"));
    } else if (row == QLatin1String("pseudo-terminal multiplexer /dev/ptmx")) {
        chosen = "/dev/ptmx";
        ptyWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(ptyWatch >= 0);
        QVERIFY(::inotify_add_watch(ptyWatch, "/dev/pts", IN_CREATE) >= 0);
    } else if (row == QLatin1String("FUSE file that ends before its size")) {
        if (!needFs())
            QSKIP(fs->Reason().c_str());
        QVERIFY(fs->Add({.name = "short", .length = 3 * BufSize, .reported = 4 * BufSize}));
        chosen = fs->Path("short");
    } else if (row == QLatin1String("FUSE file whose reads fail part-way")) {
        if (!needFs())
            QSKIP(fs->Reason().c_str());
        QVERIFY(fs->Add({.name = "failing", .length = 8 * BufSize, .reported = 8 * BufSize, .seed = 14,
                         .failRead = true, .failAt = 5 * BufSize}));
        chosen = fs->Path("failing");
    } else if (row == QLatin1String("held open for writing by another program")
               || row == QLatin1String("mapped writable by another program")) {
        chosen = casePath(QStringLiteral("written-by-another.bin"));
        QVERIFY(writeFile(chosen, 100000, 11));
        other.emplace(std::vector<std::string>{row.startsWith(QLatin1String("mapped")) ? "map-writable" : "hold-writable",
                                               chosen});
        QCOMPARE(QString::fromStdString(other->ReadLine()), QStringLiteral("ready"));
        tookChange(chosen);
    } else if (row == QLatin1String("opened for writing by another program while hashed")) {
        chosen = casePath(QStringLiteral("opened-by-another.bin"));
        QVERIFY(makeSparse(chosen, large));
        other.emplace(std::vector<std::string>{"open-for-writing", chosen});
        QCOMPARE(QString::fromStdString(other->ReadLine()), QStringLiteral("ready"));
        mutates = true;
        hook.afterFirstPercentage = [&] {
            QVERIFY(other->Send("go"));
            const std::string done = other->ReadLine();
            // Let in at once, not after the system's lease-break time.
            QVERIFY2(done.rfind("done ", 0) == 0 && std::stoi(done.substr(5)) < 5000, done.c_str());
            tookChange(chosen);
        };
    } else if (row == QLatin1String("/proc file that reports 0 bytes")) {
        chosen = "/proc/" + std::to_string(::getpid()) + "/environ";
        contents = chosen;
        QCOMPARE(QFileInfo(QString::fromStdString(chosen)).size(), qint64(0));
    } else if (row == QLatin1String("FUSE file that reports half its length")
               || row == QLatin1String("FUSE file that reports 0 bytes")) {
        if (!needFs())
            QSKIP(fs->Reason().c_str());
        const bool half = row.contains(QLatin1String("half"));
        QVERIFY(fs->Add({.name = "lying", .length = 1000000, .reported = half ? 500000u : 0u, .seed = 12}));
        chosen = fs->Path("lying");
        contents = chosen;
    } else if (row == RowOtherUsersFile) {
        const QByteArray foreign = qgetenv("QUORVEL_HOSTILE_FOREIGN_FILE");
        if (foreign.isEmpty()) {
            if (::geteuid() != 0)
                QSKIP("needs a file of another user, which the run as root prepares");
            // Root may lease any file: the row runs as user nobody, on a file
            // of root's that nobody may read but not lease.
            const std::string folder = outsideWorld() + "/tst_hostile-foreign-" + std::to_string(::getpid());
            QVERIFY(::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST);
            const std::string file = folder + "/root's file.bin";
            QVERIFY(writeFile(file, 3 * qint64(BufSize) + 17, 13));
            QVERIFY(::chmod(file.c_str(), 0644) == 0);
            qputenv("QUORVEL_HOSTILE_FOREIGN_FILE", QByteArray::fromStdString(file));
            runUnprivileged(row);
            qunsetenv("QUORVEL_HOSTILE_FOREIGN_FILE");
            std::filesystem::remove_all(folder);
            return;
        }
        chosen = foreign.toStdString();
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
        // md5sum reads to the end whatever the size says, as the program must.
        expected = contents.empty() ? referenceMd5(chosen) : QString::fromStdString(md5sumOf(contents));
        QCOMPARE(expected.size(), 32);
        if (row == QLatin1String("empty file"))
            QCOMPARE(expected, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));  // RFC 1321, A.5
    }

    const std::string worldPath = world->path().toStdString();
    m_expected = snapshot(worldPath);
    const int threadsBefore = UnnamedThreadCountAtRest();

    m_answer = chosen;
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    QCOMPARE(m_dialogCalls, 1);
    QCOMPARE(m_form->FileDat()->FilePath + m_form->FileDat()->FileName, chosen);
    QTRY_COMPARE_WITH_TIMEOUT(QText(m_form->StartBt->Caption()), IdleCaption, 120000);
    // A digest is then checked against the clipboard by a reader thread of
    // its own, which ends once its answer is handled.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->CheckingClipboard(), 10000);
    if (mutates)
        QVERIFY2(hook.percentages > 0 && !hook.afterFirstPercentage, "the file was not changed while hashed");
    if (hook.beforeStart)
        QFAIL("the start message never came");

    // Idle, as after any job that ran to its end.
    QCOMPARE(QText(m_form->StartBt->Caption()), IdleCaption);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
    QVERIFY(m_errorBoxes.isEmpty());

    const int state = hashes ? 1 : 0;
    if (hashes) {
        QCOMPARE(m_form->MdLabel->Tag, 1);
        QCOMPARE(QText(m_form->MdLabel->Caption()), expected);
        QCOMPARE(QString::fromStdString(m_form->FileDat()->MD5Str), expected);
        QCOMPARE(QText(m_form->MdLabel->Hint()), CopyHint);
        QCOMPARE(QtNative(m_form->MdLabel)->toolTip(), CopyHint);
        QCOMPARE(QtNative(m_form->MdLabel)->cursor().shape(), Qt::PointingHandCursor);
    } else {
        // The reason, muted, with nothing to copy: no hint, no hand, and a
        // double-click leaves the clipboard as it was.
        QCOMPARE(m_form->MdLabel->Tag, 0);
        QCOMPARE(QText(m_form->MdLabel->Caption()), reason);
        QCOMPARE(m_form->MdLabel->FontColor(), TColor(96, 96, 112));
        // And drawn in it: the label's own pixels carry the muted colour.
        {
            const QImage drawn = QtNative(m_form->MdLabel)->grab().toImage();
            int muted = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    muted += drawn.pixelColor(x, y) == QColor(96, 96, 112);
            QVERIFY2(muted > 10, qPrintable(QString::number(muted)));
        }
        QVERIFY(m_form->FileDat()->MD5Str.empty());
        QVERIFY(QtNative(m_form->MdLabel)->toolTip().isEmpty());
        QVERIFY(!QtNative(m_form->MdLabel)->testAttribute(Qt::WA_SetCursor));
        // The whole reason is on show, not cut by the label's edges.
        QtGraphicWidget* label = QtNative(m_form->MdLabel);
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        Clipboard().SetAsText("kept by the user");
        QTest::mouseMove(label, label->rect().center());
        QTest::mouseClick(label, Qt::LeftButton);
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(QText(Clipboard().AsText()), QStringLiteral("kept by the user"));
        QCOMPARE(m_form->MdLabel->Tag, 0);
        QCOMPARE(m_form->MdLabel->FontColor(), TColor(96, 96, 112));
    }

    // No worker left (the clipboard's change read, its thread gone), nothing
    // written anywhere, late reports change nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->ReadingClipboardChange(), 10000);
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    const QString shown = QText(m_form->MdLabel->Caption());
    QVERIFY(PostMessage(m_form->Handle(), WM_USER + 2, 50, 0));
    QTest::qWait(100);
    QCOMPARE(QText(m_form->MdLabel->Caption()), shown);
    QCOMPARE(m_form->MdLabel->Tag, state);
    const Snapshot after = snapshot(worldPath);
    QVERIFY2(after == m_expected, qPrintable(describe(m_expected, after)));

    if (row == QLatin1String("FIFO with a writer waiting in open")) {
        // Never released: had the FIFO been opened and closed, the writer
        // would have gone on and died of SIGPIPE.
        QCOMPARE(other->Poll(), -1);
        QCOMPARE(QString::fromStdString(other->WaitChannel()), QStringLiteral("wait_for_partner"));
        const int reader = ::open(chosen.c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(reader >= 0);
        char byte = 0;
        QCOMPARE(::read(reader, &byte, 1), ssize_t(1));
        ::close(reader);
        const int status = other->Finish();
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
    }
    if (ptyWatch >= 0) {
        char events[4096];
        QVERIFY2(::read(ptyWatch, events, sizeof events) < 0, "a pseudo-terminal was allocated");
        ::close(ptyWatch);
    }
}

void TestHostile::stopAndCloseNeverWaitForABlockedWorker_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("holdOpen");  // else a read is held
    QTest::newRow("stop while a read is held forever") << QStringLiteral("stop") << false;
    QTest::newRow("stop while an open is held forever") << QStringLiteral("stop") << true;
    QTest::newRow("close while a read is held forever") << QStringLiteral("close") << false;
    QTest::newRow("close while an open is held forever") << QStringLiteral("close") << true;
    QTest::newRow("window destroyed while a read is held forever") << QStringLiteral("destroy") << false;
}

void TestHostile::stopAndCloseNeverWaitForABlockedWorker()
{
    QFETCH(QString, how);
    QFETCH(bool, holdOpen);
    TestFs fs(outsideWorld());
    if (!fs.Available())
        QSKIP(fs.Reason().c_str());
    // A file system that never answers unless told to, and ignores the
    // interruption: a hung network mount.
    QVERIFY(fs.Add({.name = "hung", .length = 40 * BufSize, .reported = 40 * BufSize, .seed = 5,
                    .holdOpen = holdOpen, .holdRead = !holdOpen, .holdAt = 5 * BufSize}));
    MessageHook hook(m_form.get());
    const int threadsBefore = UnnamedThreadCountAtRest();
    m_answer = fs.Path("hung");
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    const std::string held = holdOpen ? "held-open hung" : "held-read hung";
    QVERIFY(WaitUntilSeen(fs, held));

    // Each returns while the file system still holds the read, which it
    // does until the test lets it go below: a window that waited for its
    // worker would never come back.
    if (how == QLatin1String("stop")) {
        QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    } else if (how == QLatin1String("close")) {
        QVERIFY(QtNative(m_form.get())->close());
    } else {
        m_form.reset();
    }
    if (how == QLatin1String("stop")) {
        QCOMPARE(QText(m_form->StartBt->Caption()), IdleCaption);
        QCOMPARE(QText(m_form->MdLabel->Caption()), QString());
    }
    if (m_form) {
        QCOMPARE(m_form->MdLabel->Tag, 0);
        QVERIFY(!m_form->Busy());
        QVERIFY(m_form->HashThread() == nullptr);
    }
    QCOMPARE(m_dialogCalls, 1);
    const std::string shownAtStop = m_form ? m_form->MdLabel->Caption() : std::string();
    // The worker is still held; once its call returns it ends, with nothing
    // shown, and the thread layer frees it. A read held has the thread that
    // hashes it waiting for it too; an open held comes before that thread.
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore + (holdOpen ? 1 : JobThreads)),
             threadsBefore + (holdOpen ? 1 : JobThreads));
    QVERIFY(fs.Release("hung"));
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    QTest::qWait(50);
    if (m_form) {
        QCOMPARE(m_form->MdLabel->Caption(), shownAtStop);
        QCOMPARE(m_form->MdLabel->Tag, 0);
        QVERIFY(m_form->FileDat()->MD5Str.empty());
    }
    QVERIFY(m_errorBoxes.isEmpty());
}

// The program's end with its worker held in the kernel: run in a child
// process, which starts a job on a file whose read the file system holds,
// is told once the read is held, closes its window and returns from main.
void TestHostile::programEndsWithAWorkerStuckInTheKernel()
{
    const QByteArray heldFile = qgetenv("QUORVEL_HOSTILE_HELD_FILE");
    if (!heldFile.isEmpty()) {
        m_answer = heldFile.toStdString();
        QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
        pollfd input {STDIN_FILENO, POLLIN, 0};
        QTRY_VERIFY_WITH_TIMEOUT(::poll(&input, 1, 0) == 1, 20000);
        QVERIFY(QtNative(m_form.get())->close());
        QVERIFY(!m_form->Busy());
        return;  // main returns with the worker still blocked
    }

    TestFs fs(outsideWorld());
    if (!fs.Available())
        QSKIP(fs.Reason().c_str());
    QVERIFY(fs.Add({.name = "hung", .length = 40 * BufSize, .reported = 40 * BufSize, .seed = 6,
                    .holdRead = true, .holdAt = 5 * BufSize}));
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    ChildProcess program = ChildProcess::Program(
        {self, "programEndsWithAWorkerStuckInTheKernel"},
        {"QUORVEL_HOSTILE_HELD_FILE=" + fs.Path("hung"), "TMPDIR=" + outsideWorld()});
    QVERIFY(program.Started());
    QVERIFY(fs.WaitForEvent("held-read hung"));
    QElapsedTimer took;
    took.start();
    QVERIFY(program.Send("held"));
    // A read that a FUSE file system has taken is waited out by the kernel
    // even when the process is killed: the process can end only once it is
    // answered. What the program controls is that its main thread ends, its
    // window with it, without waiting: the leader of the thread group is then
    // a zombie beside the one thread still held.
    const std::string stat = "/proc/" + std::to_string(program.Pid()) + "/stat";
    auto leaderEnded = [&] {
        std::ifstream in(stat);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
    };
    while (!leaderEnded() && took.elapsed() < 10000 && program.Poll() == -1)
        QTest::qWait(5);
    QVERIFY2(leaderEnded() || program.Poll() != -1, "the program's main thread did not end while its worker was held");
    // It ended while the read was still held: it did not wait for it.
    QVERIFY(!fs.Seen("interrupted hung"));  // still held: nothing let it go
    QVERIFY(fs.Release("hung"));
    const int status = program.Finish(std::chrono::seconds(10));
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
}

// With no runtime folder and no session bus named, as in a bare session: a
// child run of the suite compares its whole world from before its application
// object to after a job.
void TestHostile::nothingWrittenWithoutRuntimeFolderOrSessionBus()
{
    if (bareEnvironment) {
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
        const std::string file = world->filePath(QStringLiteral("bare.bin")).toStdString();
        QVERIFY(writeFile(file, 70000, 14));
        m_answer = file;
        QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Tag == 1, 60000);
        QCOMPARE(QText(m_form->MdLabel->Caption()), referenceMd5(file));

        // All but what the test itself made: the warm-up's file, this row's
        // folder, this file.
        Snapshot expected = *beforeApplication;
        for (const std::string& p :
             {file, world->path().toStdString(), world->filePath(QStringLiteral("warm-up.bin")).toStdString(),
              world->filePath(QStringLiteral("files")).toStdString(), m_case})
            if (auto e = entryOf(p))
                expected[p] = *e;
        const Snapshot now = snapshot(world->path().toStdString());
        allowQtRuntimeFolder(expected, now);
        QVERIFY2(now == expected, qPrintable(describe(expected, now)));
        return;
    }
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    ChildProcess run = ChildProcess::Program({self, "nothingWrittenWithoutRuntimeFolderOrSessionBus"},
                                             {"QUORVEL_HOSTILE_BARE=1", "XDG_RUNTIME_DIR=",
                                              "DBUS_SESSION_BUS_ADDRESS=", "TMPDIR=" + outsideWorld()});
    QVERIFY(run.Started());
    QString output;
    for (std::string line = run.ReadLine(std::chrono::seconds(60)); !line.empty();
         line = run.ReadLine(std::chrono::seconds(60)))
        output += QString::fromStdString(line) + QLatin1Char('\n');
    const int status = run.Finish();
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0
                 && output.contains(QStringLiteral("PASS   : TestHostile::nothingWrittenWithoutRuntimeFolderOrSessionBus()")),
             qPrintable(output));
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
    bareEnvironment = qEnvironmentVariableIsSet("QUORVEL_HOSTILE_BARE");
    for (const char* folder : {"home", "runtime", "tmp", "cwd", "files"})
        QDir().mkpath(root.filePath(QString::fromLatin1(folder)));
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("runtime"))).constData(), 0700);
    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_STATE_HOME");
    if (bareEnvironment) {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));
    }
    qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));
    if (::chdir(QFile::encodeName(root.filePath(QStringLiteral("cwd"))).constData()) != 0)
        return 1;

    // The comparison starts here, before the application object and the
    // program's first window.
    Snapshot before = snapshot(root.path().toStdString());
    beforeApplication = &before;

    TApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestHostile test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int status = QTest::qExec(&test, argc, argv);
    world = nullptr;
    return status;
}

#include "tst_hostile.moc"
