// The main window's clipboard check against X clipboard owners that answer
// at once, slowly, never, only in part, or with far too much, on a real X
// server (the suite runs under Xvfb). Whatever the owner does, the job ends
// and the window answers within half a second; a digest that does arrive in
// time is still checked.

#include "Application.h"
#include "Form.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "OpenDialog.h"
#include "QtNative.h"
#include "UiTestSupport.h"
#include "main.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString FoxDigest = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");

// How long the window may take to handle an event while the clipboard is
// being read.
constexpr qint64 AnswerWithinMs = 500;

// Time for one turn of the event loop: a zero timer's call.
qint64 turnOfTheLoop()
{
    QElapsedTimer timer;
    timer.start();
    bool called = false;
    QTimer::singleShot(0, [&called] { called = true; });
    while (!called && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return timer.elapsed();
}

}  // namespace

class TestClipboardX11 final : public QObject {
    Q_OBJECT

private:
    bool startOwner(const QString& mode, const QString& text);
    void stopOwner();

    QTemporaryDir m_dir;
    QString m_fox;
    std::unique_ptr<QProcess> m_owner;

private slots:
    void initTestCase();
    void cleanup();
    void owners_data();
    void owners();
    void closeWhileReading_data();
    void closeWhileReading();
};

void TestClipboardX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (the suite runs under xvfb-run)");
    QVERIFY(m_dir.isValid());
    m_fox = m_dir.filePath(QStringLiteral("fox.txt"));
    QFile file(m_fox);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("The quick brown fox jumps over the lazy dog");
    file.close();
    TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> { return m_fox.toStdString(); });
    TApplication::SetErrorBoxHook([](const std::string& caption, const std::string& text) {
        QFAIL(qPrintable(QText(caption) + QStringLiteral(": ") + QText(text)));
    });
}

void TestClipboardX11::cleanup()
{
    stopOwner();
}

bool TestClipboardX11::startOwner(const QString& mode, const QString& text)
{
    m_owner = std::make_unique<QProcess>();
    m_owner->start(QStringLiteral(QUORVEL_XOWNER), {mode, text});
    if (!m_owner->waitForStarted(5000) || !m_owner->waitForReadyRead(5000))
        return false;
    return m_owner->readAllStandardOutput().startsWith("ready");
}

void TestClipboardX11::stopOwner()
{
    if (!m_owner)
        return;
    m_owner->kill();
    m_owner->waitForFinished(5000);
    m_owner.reset();
}

void TestClipboardX11::owners_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("marked");   // the digest is checked: a mark shows
    // The owner keeps the read waiting past the job's end, so the window must
    // have finished the job without waiting for it. An owner that refuses at
    // once, announces an incremental transfer (refused on sight) or is not
    // there at all may be answered before the job ends or after.
    QTest::addColumn<bool>("pending");
    const QString line = FoxDigest + QStringLiteral("  fox.txt\n");
    QTest::newRow("answers at once") << "answer" << line << true << false;
    QTest::newRow("answers after a second") << "slow:1000" << line << true << true;
    QTest::newRow("never answers") << "never" << QString() << false << true;
    QTest::newRow("answers only what it offers") << "targets" << QString() << false << true;
    QTest::newRow("stalls an incremental transfer") << "incr-stall" << QString() << false << false;
    QTest::newRow("offers 100 MB") << "huge:100" << QString() << false << false;
    QTest::newRow("no owner") << "" << QString() << false << false;
}

void TestClipboardX11::owners()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(bool, marked);
    QFETCH(bool, pending);
    if (!mode.isEmpty())
        QVERIFY(startOwner(mode, text));

    TMainForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(&form)));

    QElapsedTimer job;
    job.start();
    QTest::mouseClick(QtNative(form.StartBt), Qt::LeftButton);
    while (form.MdLabel->Tag != 1 && job.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCOMPARE(QText(form.MdLabel->Caption()), FoxDigest);
    QCOMPARE(form.MdLabel->Tag, 1);
    // A few bytes: the job is over at once, the clipboard's answer or not.
    QVERIFY2(job.elapsed() < AnswerWithinMs, qPrintable(QString::number(job.elapsed())));
    if (pending)
        QVERIFY(form.CheckingClipboard());
    const qint64 turn = turnOfTheLoop();
    QVERIFY2(turn < AnswerWithinMs, qPrintable(QString::number(turn)));

    QElapsedTimer reading;
    reading.start();
    while (form.CheckingClipboard() && reading.elapsed() < ClipboardWaitMs + 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The window keeps answering all along.
        const qint64 each = turnOfTheLoop();
        QVERIFY2(each < AnswerWithinMs, qPrintable(QString::number(each)));
    }
    QVERIFY(!form.CheckingClipboard());
    // The read gives up on its own within its time.
    QVERIFY2(reading.elapsed() < ClipboardWaitMs + 1000, qPrintable(QString::number(reading.elapsed())));
    QCOMPARE(form.DigestMark->Visible(), marked);
    if (marked)
        QVERIFY(QText(form.MdLabel->Hint()).endsWith(QStringLiteral("\nсовпадает с суммой из буфера обмена")));
    else
        QCOMPARE(QText(form.MdLabel->Hint()), QStringLiteral("двойной щелчёк - копировать в буфер"));
    QCOMPARE(QText(form.MdLabel->Caption()), FoxDigest);
}

void TestClipboardX11::closeWhileReading_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stop by a new job") << "new job";
    QTest::newRow("close") << "close";
    QTest::newRow("destroy") << "destroy";
}

// With an owner that never answers, the window is let go or moves on at once.
void TestClipboardX11::closeWhileReading()
{
    QFETCH(QString, how);
    QVERIFY(startOwner(QStringLiteral("never"), QString()));
    auto form = std::make_unique<TMainForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(form.get())));
    QTest::mouseClick(QtNative(form->StartBt), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form->MdLabel->Tag, 1, 30000);
    QVERIFY(form->CheckingClipboard());

    QElapsedTimer timer;
    timer.start();
    if (how == QLatin1String("new job")) {
        QTest::mouseClick(QtNative(form->StartBt), Qt::LeftButton);
        QVERIFY(!form->CheckingClipboard());
        QTRY_COMPARE_WITH_TIMEOUT(form->MdLabel->Tag, 1, 30000);
        QVERIFY(form->CheckingClipboard());  // the new job's own read
    } else if (how == QLatin1String("close")) {
        QVERIFY(QtNative(form.get())->close());
        QVERIFY(!form->Visible());
    } else {
        form.reset();
    }
    QVERIFY2(timer.elapsed() < AnswerWithinMs, qPrintable(QString::number(timer.elapsed())));
    form.reset();
    // The abandoned readers give up on their own and go.
    QTest::qWait(ClipboardWaitMs + 500);
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    TestClipboardX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard_x11.moc"
