// The main window's clipboard check against X clipboard owners that answer
// at once, slowly, never, only in part, or with far too much, on a real X
// server (the suite runs under Xvfb). Whatever the owner does, the job ends
// while the owner keeps the read waiting and the window goes on answering
// meanwhile; a digest that does arrive in time is still checked. And a
// clipboard that holds only HTML, as some pages and browsers copy, is read
// over the same X path as its text.

#include "Application.h"
#include "Clipboard.h"
#include "Form.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "OpenDialog.h"
#include "QtNative.h"
#include "UiTestSupport.h"
#include "main.h"

#include "ProcessThreads.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <string>

namespace {

const QString FoxDigest = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");

// One turn of the event loop: a zero timer's call. Whether it came while the
// window's read of the clipboard is still under way says whether the window
// answers meanwhile, however fast the machine: a window that waited for the
// owner would turn only once the read is over.
bool turnedWhileReading(const TMainForm& form)
{
    QElapsedTimer timer;
    timer.start();
    bool called = false;
    bool reading = false;
    QTimer::singleShot(0, [&] {
        called = true;
        reading = form.CheckingClipboard();
    });
    while (!called && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return called && reading;
}

// Makes this program the clipboard's owner, holding the HTML and, unless it
// is null, the text: its main thread answers the window's reads from then on.
void ownClipboard(const QString& text, const QString& html)
{
    auto* data = new QMimeData;
    if (!text.isNull())
        data->setText(text);
    data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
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
    void htmlAlone_data();
    void htmlAlone();
    void htmlAloneChecksTheDigest();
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
    // The clipboard this program held has no owner after it.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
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
    QTest::newRow("answers when let go") << "held" << line << true << true;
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

    QTest::mouseClick(QtNative(form.StartBt), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form.MdLabel->Tag, 1, 30000);
    QCOMPARE(QText(form.MdLabel->Caption()), FoxDigest);
    if (pending) {
        // A few bytes: the job is over while the owner still keeps the read
        // waiting, and the window goes on answering meanwhile.
        QVERIFY(form.CheckingClipboard());
        QVERIFY(turnedWhileReading(form));
        QVERIFY(turnedWhileReading(form));
    }
    if (mode == QLatin1String("held")) {
        m_owner->write("\n");
        QVERIFY(m_owner->waitForBytesWritten(5000));
    }

    // The owner answers, or the read gives up on its own; the window keeps
    // answering all along.
    QElapsedTimer reading;
    reading.start();
    while (form.CheckingClipboard() && reading.elapsed() < ClipboardWaitMs + 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QVERIFY(!form.CheckingClipboard());
    QCOMPARE(form.DigestMark->Visible(), marked);
    if (marked)
        QVERIFY(QText(form.MdLabel->Hint()).endsWith(QStringLiteral("\nMD5 совпадает с суммой из буфера обмена")));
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
    // The window's first look at the clipboard gives up on the owner on
    // its own; its reader is gone before the count.
    QTRY_VERIFY_WITH_TIMEOUT(!form->ReadingClipboardChange(), ClipboardWaitMs + 30000);
    const int threadsBefore = UnnamedThreadCountAtRest();
    QTest::mouseClick(QtNative(form->StartBt), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form->MdLabel->Tag, 1, 30000);
    QVERIFY(form->CheckingClipboard());
    // The job's threads are gone; the reader waits for the owner.
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore + 1), threadsBefore + 1);

    // Each way out returns while the owner still keeps the reader waiting:
    // the window let it go instead of waiting for it.
    if (how == QLatin1String("new job")) {
        QTest::mouseClick(QtNative(form->StartBt), Qt::LeftButton);
        QVERIFY(!form->CheckingClipboard());
        QTRY_COMPARE_WITH_TIMEOUT(form->MdLabel->Tag, 1, 30000);
        QVERIFY(form->CheckingClipboard());  // the new job's own read
        // The first reader still waits, beside the new job's.
        QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore + 2), threadsBefore + 2);
    } else if (how == QLatin1String("close")) {
        QVERIFY(QtNative(form.get())->close());
        QVERIFY(!form->Visible());
        QCOMPARE(UnnamedThreadCount(), threadsBefore + 1);
    } else {
        form.reset();
        QCOMPARE(UnnamedThreadCount(), threadsBefore + 1);
    }
    form.reset();
    // The readers let go give up on their own and go.
    QTRY_COMPARE_WITH_TIMEOUT(UnnamedThreadCount(), threadsBefore, ClipboardWaitMs + 30000);
}

void TestClipboardX11::htmlAlone_data()
{
    QTest::addColumn<QString>("text");  // null: none beside the HTML
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("answer");
    QTest::newRow("a digest in code")
        << QString()
        << QStringLiteral("<meta charset='utf-8'><code style=\"font-family: monospace\">%1</code>").arg(FoxDigest)
        << FoxDigest;
    QTest::newRow("a table row")
        << QString() << QStringLiteral("<table>\n<tr>\n<td>fox.txt</td>\n<td>%1</td>\n</tr>\n</table>").arg(FoxDigest)
        << QStringLiteral("fox.txt\t%1\n").arg(FoxDigest);
    QTest::newRow("Cyrillic and references")
        << QString() << QStringLiteral("<p>сумма&nbsp;файла &amp; &#x444;</p>")
        << QStringLiteral("сумма\u00A0файла & ф\n");
    // Past the HTML's limit nothing is read: a comment longer than it hides
    // the digest after it.
    QTest::newRow("markup past the limit")
        << QString()
        << QStringLiteral("<!--%1-->%2").arg(QString(qsizetype(ClipboardHtmlReadLimit), QLatin1Char('-')), FoxDigest)
        << QString();
    QTest::newRow("text beside the HTML")
        << FoxDigest << QStringLiteral("<b>d41d8cd98f00b204e9800998ecf8427e</b>") << FoxDigest;
}

// The request asks this program, the owner, over a connection of its own,
// off the main thread, as the window's reads do.
void TestClipboardX11::htmlAlone()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, answer);
    ownClipboard(text, html);
    TClipboardTextRequest request;
    std::optional<std::optional<std::string>> answered;
    request.Start([&](const std::optional<std::string>& held) { answered = held; });
    QTRY_VERIFY_WITH_TIMEOUT(answered.has_value(), ClipboardWaitMs + 30000);
    QVERIFY(answered->has_value());
    QCOMPARE(QText(**answered), answer);
}

// The window checks a digest that a page copied as HTML alone, in a row.
void TestClipboardX11::htmlAloneChecksTheDigest()
{
    ownClipboard(QString(),
                 QStringLiteral("<table><tr><td>fox.txt</td><td><code>%1</code></td></tr></table>").arg(FoxDigest));
    TMainForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(&form)));
    QTest::mouseClick(QtNative(form.StartBt), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form.MdLabel->Tag, 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!form.CheckingClipboard(), ClipboardWaitMs + 30000);
    QVERIFY(form.DigestMark->Visible());
    QVERIFY(QText(form.MdLabel->Hint()).endsWith(QStringLiteral("\nMD5 совпадает с суммой из буфера обмена")));
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    TestClipboardX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard_x11.moc"
