// The main window driven through its real widgets on the offscreen platform:
// jobs started with the real button, files chosen through the open dialog's
// answer seam, digests checked against OpenSSL's MD5, links caught by a URL
// handler, error boxes caught by the application's error-box seam.

#include "Application.h"
#include "Clipboard.h"
#include "ImageList.h"
#include "Label.h"
#include "ListView.h"
#include "MD5ThUnit.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "ReferenceMd5.h"
#include "qt/MessageEvent.h"
#include "SpeedButton.h"
#include "main.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

const QString Busy = QStringLiteral("Стоп");
const QString Idle = QStringLiteral("Открыть");
const QString CopyHint = QStringLiteral("двойной щелчёк - копировать в буфер");
const QColor Navy(0, 0, 128);
const QColor Purple(128, 0, 128);
const QColor Blue(0, 0, 255);

QString referenceMd5(const QString& path)
{
    return QString::fromStdString(ReferenceMd5OfFile(QFile::encodeName(path).toStdString()));
}

// A user's double-click as a widget receives it: press, release, press,
// double-click, release. QtTest 6.4's own double-click on a widget sends the
// double-click event alone and leaves the button down.
void doubleClick(QWidget* widget, QPoint at = QPoint())
{
    if (at.isNull())
        at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Records the label's caption right after each progress message was handled.
class ProgressSpy final : public QObject {
public:
    ProgressSpy(TMainForm* form) : m_form(form), m_receiver(MessageReceiver(form->Handle()))
    {
        m_receiver->installEventFilter(this);  // the object that carries the form's messages
    }
    ~ProgressSpy() override
    {
        if (m_receiver)
            m_receiver->removeEventFilter(this);
    }
    struct Report {
        int percent;
        QString caption;
    };
    QList<Report> reports;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != TMessageEvent::eventType())
            return false;
        const TMessage message = static_cast<TMessageEvent*>(event)->Message;
        if (message.Msg != WM_USER + 2)
            return false;
        static_cast<QObject*>(watched)->event(event);
        reports.append({static_cast<int>(message.WParam), m_form->MdLabel->Caption()});
        return true;
    }

private:
    QPointer<TMainForm> m_form;
    QPointer<QObject> m_receiver;
};

class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// A window whose message handler fails, for the error handler's sake.
class FailingForm final : public TForm {
protected:
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_USER + 7)
            throw std::runtime_error("message handler failed");
    }
};

// An object whose event handler fails outside any control of the layer.
class FailingObject final : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("event handler failed");
        return QObject::event(event);
    }
};

}  // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT

private:
    QString makeFile(const QString& name, qint64 size);
    QString makeSparseFile(const QString& name, qint64 size);
    void runJob(const QString& path);
    void startAndWaitForPercentage(const QString& path);

    QTemporaryDir m_dir;
    std::unique_ptr<TMainForm> m_form;
    QStringList m_answers;  // paths to choose, in turn; none left: cancel
    int m_dialogCalls = 0;
    QStringList m_offered;        // what the dialog's name box held, per call
    QStringList m_nameFilters;    // as the last dialog was set up
    QFileDialog::FileMode m_fileMode = QFileDialog::ExistingFile;
    bool m_nativeDialog = true;
    QList<QPair<QString, QString>> m_errorBoxes;  // caption, text
    UrlCatcher m_urls;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void layout();
    void wholeJob();
    void stopMidJob();
    void closeWhileHashing_data();
    void closeWhileHashing();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void failedJob();
    void twoQuickClicks();
    void newJobReplacesRecord();
    void links();
    void linkDoubleClick_data();
    void linkDoubleClick();
    void emptySpaceDeselects();
    void errorBox_data();
    void errorBox();
};

QString TestMainWindow::makeFile(const QString& name, qint64 size)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    QRandomGenerator generator(static_cast<quint32>(size));
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(generator.bounded(256));
    file.write(data);
    return path;
}

QString TestMainWindow::makeSparseFile(const QString& name, qint64 size)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return path;
}

// Chooses the file through the dialog seam, clicks, and waits for the end.
void TestMainWindow::runJob(const QString& path)
{
    m_answers.append(path);
    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Tag == 1, 30000);
}

void TestMainWindow::startAndWaitForPercentage(const QString& path)
{
    m_answers.append(path);
    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Caption().startsWith(QStringLiteral("обработка: ")), 30000);
    QVERIFY(m_form->Busy());
}

void TestMainWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Application->Title = QStringLiteral("Talvane Team");
    TOpenDialog::SetAnswerHook([this](QFileDialog& dialog) -> std::optional<QString> {
        ++m_dialogCalls;
        m_offered.append(dialog.selectedFiles().value(0));
        m_nameFilters = dialog.nameFilters();
        m_fileMode = dialog.fileMode();
        m_nativeDialog = !dialog.testOption(QFileDialog::DontUseNativeDialog);
        if (m_answers.isEmpty())
            return std::nullopt;
        return m_answers.takeFirst();
    });
    TApplication::SetErrorBoxHook([this](const QString& caption, const QString& text) {
        m_errorBoxes.append({caption, text});
    });
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
}

void TestMainWindow::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    TOpenDialog::SetAnswerHook(nullptr);
    TApplication::SetErrorBoxHook(nullptr);
}

void TestMainWindow::init()
{
    m_answers.clear();
    m_dialogCalls = 0;
    m_offered.clear();
    m_errorBoxes.clear();
    m_urls.opened.clear();
    Clipboard().SetAsText(QStringLiteral("left from before"));
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainWindow::cleanup()
{
    m_form.reset();
    QVERIFY(m_errorBoxes.isEmpty() || QTest::currentTestFunction() == QByteArray("errorBox"));
}

void TestMainWindow::layout()
{
    TMainForm& f = *m_form;
    QCOMPARE(f.windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(f.size(), QSize(374, 332));
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(f.palette().color(QPalette::Window), QColor(217, 217, 234));
    QCOMPARE(f.font().pixelSize(), 11);
    QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));

    QCOMPARE(f.findChild<TLabel*>(QStringLiteral("MdLabel")), f.MdLabel);
    QCOMPARE(f.findChild<TSpeedButton*>(QStringLiteral("StartBt")), f.StartBt);
    QCOMPARE(f.findChild<TListView*>(QStringLiteral("ProdList")), f.ProdList);
    QCOMPARE(f.findChild<QObject*>(QStringLiteral("OpenDialog")), static_cast<QObject*>(f.OpenDialog));
    QCOMPARE(f.findChild<QObject*>(QStringLiteral("ImageList")), static_cast<QObject*>(f.ImageList));
    QCOMPARE(f.findChild<TSpeedButton*>(QStringLiteral("AboutBt")), f.AboutBt);

    QCOMPARE(f.MdLabel->geometry(), QRect(93, 15, 273, 20));
    QCOMPARE(f.StartBt->geometry(), QRect(8, 10, 80, 25));
    QCOMPARE(f.ProdList->geometry(), QRect(8, 44, 358, 280));

    QCOMPARE(f.MdLabel->Caption(), QString());
    QCOMPARE(f.MdLabel->Tag, 0);
    QCOMPARE(f.MdLabel->FontColor(), Navy);
    QCOMPARE(f.MdLabel->font().pixelSize(), 15);
    QCOMPARE(f.MdLabel->font().family(), QStringLiteral("Arial"));
    QVERIFY(f.MdLabel->alignment() & Qt::AlignHCenter);
    QVERIFY(f.MdLabel->toolTip().isEmpty());
    QVERIFY(!f.MdLabel->testAttribute(Qt::WA_SetCursor));

    QCOMPARE(f.StartBt->Caption(), Idle);
    QCOMPARE(f.StartBt->focusPolicy(), Qt::NoFocus);
    QVERIFY(!f.StartBt->icon().isNull());
    QCOMPARE(f.MdLabel->focusPolicy(), Qt::NoFocus);
    QVERIFY(f.ProdList->focusPolicy() & Qt::TabFocus);
    QVERIFY(!f.Busy());
}

void TestMainWindow::wholeJob()
{
    // 99 full blocks and a rest: percentages up to 99 are posted.
    const QString path = makeFile(QStringLiteral("whole.bin"), 99 * qint64(BufSize) + 1234);
    const QString expected = referenceMd5(path);
    QCOMPARE(expected.size(), 32);

    ProgressSpy spy(m_form.get());
    m_answers.append(path);
    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);

    // Pending: the worker starts when the start message is handled.
    QCOMPARE(m_form->StartBt->Caption(), Busy);
    QCOMPARE(m_form->MdLabel->Caption(), QString());
    QCOMPARE(m_form->MdLabel->Tag, 0);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);

    QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Tag == 1, 30000);

    // The dialog as it was set up: one all-files filter, non-existing names allowed.
    QCOMPARE(m_dialogCalls, 1);
    QCOMPARE(m_nameFilters, QStringList{QStringLiteral("Все файлы (*.*) (*)")});
    QCOMPARE(m_fileMode, QFileDialog::AnyFile);
    QVERIFY(!m_nativeDialog);

    // Percentages on the way, each shown as it came, rising within 1..99.
    QVERIFY2(spy.reports.size() >= 10, qPrintable(QString::number(spy.reports.size())));
    int last = 0;
    for (const auto& report : spy.reports) {
        QCOMPARE(report.caption, QStringLiteral("обработка: %1%").arg(report.percent));
        QVERIFY(report.percent > last);
        QVERIFY(report.percent <= 99);
        last = report.percent;
    }

    // The digest stays on show; the window is Idle with a copyable label.
    QCOMPARE(m_form->MdLabel->Caption(), expected);
    QCOMPARE(m_form->StartBt->Caption(), Idle);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
    QCOMPARE(m_form->MdLabel->Hint(), CopyHint);
    QCOMPARE(m_form->MdLabel->toolTip(), CopyHint);
    QCOMPARE(m_form->MdLabel->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(m_form->MdLabel->FontColor(), Navy);
    QCOMPARE(m_form->FileDat()->MD5Str, expected.toStdString());
    QCOMPARE(m_form->FileDat()->FileName, std::string("whole.bin"));
    QCOMPARE(QString::fromStdString(m_form->FileDat()->FilePath), m_dir.path() + '/');

    // A report of this job handled after its digest went on show is late.
    QVERIFY(PostMessage(m_form->Handle(), WM_USER + 2, 99, 0));
    QTest::qWait(50);
    QCOMPARE(m_form->MdLabel->Caption(), expected);

    // Under the mouse and off it, before any copy: blue, then navy.
    const QPoint outside(5, 320);
    QTest::mouseMove(m_form->MdLabel, m_form->MdLabel->rect().center());
    QTRY_COMPARE(m_form->MdLabel->FontColor(), Blue);
    QTest::mouseMove(m_form.get(), outside);
    QTRY_COMPARE(m_form->MdLabel->FontColor(), Navy);

    // A double-click copies the digest and turns the label purple at once.
    QCOMPARE(Clipboard().AsText(), QStringLiteral("left from before"));
    QTest::mouseMove(m_form->MdLabel, m_form->MdLabel->rect().center());
    QTRY_COMPARE(m_form->MdLabel->FontColor(), Blue);
    doubleClick(m_form->MdLabel);
    QCOMPARE(Clipboard().AsText(), expected);
    QCOMPARE(m_form->MdLabel->Tag, 2);
    QCOMPARE(m_form->MdLabel->FontColor(), Purple);
    QTest::mouseMove(m_form.get(), outside);
    QTRY_COMPARE(m_form->MdLabel->FontColor(), Purple);
    QTest::mouseMove(m_form->MdLabel, m_form->MdLabel->rect().center());
    QTRY_COMPARE(m_form->MdLabel->FontColor(), Blue);
    QTest::mouseMove(m_form.get(), outside);
    QTRY_COMPARE(m_form->MdLabel->FontColor(), Purple);

    // Each further double-click copies again.
    Clipboard().SetAsText(QStringLiteral("overwritten"));
    doubleClick(m_form->MdLabel);
    QCOMPARE(Clipboard().AsText(), expected);
    QCOMPARE(m_form->MdLabel->Tag, 2);

    // A new job brings the label back to state 0: navy, no hint, default cursor.
    const QString big = makeSparseFile(QStringLiteral("again.bin"), qint64(1) << 30);
    startAndWaitForPercentage(big);
    QCOMPARE(m_form->MdLabel->Tag, 0);
    QCOMPARE(m_form->MdLabel->FontColor(), Navy);
    QVERIFY(m_form->MdLabel->toolTip().isEmpty());
    QVERIFY(!m_form->MdLabel->testAttribute(Qt::WA_SetCursor));
    // Double-clicking a percentage copies nothing.
    doubleClick(m_form->MdLabel);
    QCOMPARE(Clipboard().AsText(), expected);
    QCOMPARE(m_form->MdLabel->Tag, 0);
}

void TestMainWindow::stopMidJob()
{
    const QString path = makeSparseFile(QStringLiteral("large.bin"), qint64(1) << 30);
    const int threadsBefore = UnnamedThreadCount();
    ProgressSpy spy(m_form.get());
    startAndWaitForPercentage(path);

    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
    QCOMPARE(m_dialogCalls, 1);
    QCOMPARE(m_form->StartBt->Caption(), Idle);
    QCOMPARE(m_form->MdLabel->Caption(), QString());
    QCOMPARE(m_form->MdLabel->Tag, 0);
    QCOMPARE(m_form->MdLabel->FontColor(), Navy);
    QVERIFY(m_form->MdLabel->toolTip().isEmpty());
    QVERIFY(!m_form->MdLabel->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
    QVERIFY(m_form->FileDat()->MD5Str.empty());
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);

    // Reports still queued from the stopped worker change nothing, nor does
    // one that arrives later still.
    const auto reportsAtStop = spy.reports.size();
    QVERIFY(PostMessage(m_form->Handle(), WM_USER + 2, 42, 0));
    QTest::qWait(500);
    QCOMPARE(m_form->MdLabel->Caption(), QString());
    QCOMPARE(m_form->MdLabel->Tag, 0);
    QCOMPARE(m_form->StartBt->Caption(), Idle);
    QVERIFY(spy.reports.size() - reportsAtStop >= 1);
    QVERIFY(spy.reports.size() - reportsAtStop <= 2);
    for (auto i = reportsAtStop; i < spy.reports.size(); ++i)
        QCOMPARE(spy.reports[i].caption, QString());

    // The window is ready for the next job.
    const QString small = makeFile(QStringLiteral("after-stop.bin"), 70000);
    runJob(small);
    QCOMPARE(m_form->MdLabel->Caption(), referenceMd5(small));
}

void TestMainWindow::closeWhileHashing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("window closed while hashing") << QStringLiteral("close");
    QTest::newRow("window destroyed while hashing") << QStringLiteral("destroy");
    QTest::newRow("window closed while the start is pending") << QStringLiteral("pending");
}

void TestMainWindow::closeWhileHashing()
{
    QFETCH(QString, how);
    const QString path = makeSparseFile(QStringLiteral("closing.bin"), qint64(1) << 30);
    const int threadsBefore = UnnamedThreadCount();

    if (how == QLatin1String("pending")) {
        // Closing does not stop what has not started; the window's end does.
        m_answers.append(path);
        QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
        QCOMPARE(m_form->StartBt->Caption(), Busy);
        QVERIFY(m_form->close());
        QCoreApplication::processEvents();
        m_form.reset();
        QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
        return;
    }

    startAndWaitForPercentage(path);
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore + 1), threadsBefore + 1);
    if (how == QLatin1String("destroy")) {
        m_form.reset();
    } else {
        QVERIFY(m_form->close());
        QVERIFY(!m_form->isVisible());
        QVERIFY(!m_form->Busy());
        QVERIFY(m_form->HashThread() == nullptr);
        // The stopped worker ran no end handler: the label did not turn copyable.
        QCOMPARE(m_form->MdLabel->Tag, 0);
        QVERIFY(m_form->MdLabel->toolTip().isEmpty());
    }
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    QTest::qWait(200);
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
}

void TestMainWindow::cancelChangesNothing_data()
{
    QTest::addColumn<int>("before");  // 0: fresh window, 1: digest on show, 2: digest copied
    QTest::newRow("fresh window") << 0;
    QTest::newRow("digest on show") << 1;
    QTest::newRow("digest copied") << 2;
}

void TestMainWindow::cancelChangesNothing()
{
    QFETCH(int, before);
    QString chosen;
    if (before > 0) {
        chosen = makeFile(QStringLiteral("cancel.bin"), 100000);
        runJob(chosen);
        if (before == 2)
            doubleClick(m_form->MdLabel);
    }
    const QString caption = m_form->MdLabel->Caption();
    const int tag = m_form->MdLabel->Tag;
    const QColor colour = m_form->MdLabel->FontColor();
    const QString tip = m_form->MdLabel->toolTip();
    const bool cursorSet = m_form->MdLabel->testAttribute(Qt::WA_SetCursor);
    const TFileDat* record = m_form->FileDat();
    const QString clipboard = Clipboard().AsText();

    const int callsBefore = m_dialogCalls;
    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);  // no answer queued: cancel
    QCOMPARE(m_dialogCalls, callsBefore + 1);
    // The name box offered the path chosen last.
    if (!chosen.isEmpty())
        QCOMPARE(m_offered.last(), chosen);
    QTest::qWait(100);

    QCOMPARE(m_form->StartBt->Caption(), Idle);
    QCOMPARE(m_form->MdLabel->Caption(), caption);
    QCOMPARE(m_form->MdLabel->Tag, tag);
    QCOMPARE(m_form->MdLabel->FontColor(), colour);
    QCOMPARE(m_form->MdLabel->toolTip(), tip);
    QCOMPARE(m_form->MdLabel->testAttribute(Qt::WA_SetCursor), cursorSet);
    QCOMPARE(m_form->FileDat(), record);
    QCOMPARE(Clipboard().AsText(), clipboard);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
}

void TestMainWindow::failedJob()
{
    const QString missing = m_dir.filePath(QStringLiteral("no such file.bin"));
    runJob(missing);
    QCOMPARE(m_form->StartBt->Caption(), Idle);
    QCOMPARE(m_form->MdLabel->Caption(), QString());
    QCOMPARE(m_form->MdLabel->Tag, 1);
    QCOMPARE(m_form->MdLabel->toolTip(), CopyHint);
    QCOMPARE(m_form->MdLabel->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(m_form->FileDat()->MD5Str.empty());
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
    QVERIFY(m_errorBoxes.isEmpty());

    doubleClick(m_form->MdLabel);
    QCOMPARE(Clipboard().AsText(), QString());
    QCOMPARE(m_form->MdLabel->Tag, 2);
    QCOMPARE(m_form->MdLabel->FontColor(), Purple);
}

void TestMainWindow::twoQuickClicks()
{
    const QString path = makeSparseFile(QStringLiteral("quick.bin"), qint64(1) << 30);
    const int threadsBefore = UnnamedThreadCount();
    m_answers.append(path);
    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
    QCOMPARE(m_form->StartBt->Caption(), Busy);
    // The second click comes before the start message was handled: it handles
    // it first and then stops the job that it started.
    QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
    QCOMPARE(m_dialogCalls, 1);
    QCOMPARE(m_form->StartBt->Caption(), Idle);
    QCOMPARE(m_form->MdLabel->Caption(), QString());
    QCOMPARE(m_form->MdLabel->Tag, 0);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    QTest::qWait(300);
    QCOMPARE(m_form->MdLabel->Caption(), QString());
    QCOMPARE(m_form->StartBt->Caption(), Idle);
    QCOMPARE(m_dialogCalls, 1);
}

void TestMainWindow::newJobReplacesRecord()
{
    const QString first = makeFile(QStringLiteral("first.bin"), 80000);
    runJob(first);
    QCOMPARE(m_form->FileDat()->FileName, std::string("first.bin"));
    QCOMPARE(m_form->FileDat()->MD5Str, referenceMd5(first).toStdString());

    // A name and folder outside ASCII travel as file-system bytes.
    const QString second = makeFile(QStringLiteral("папка два/файл №2.bin"), 150000);
    runJob(second);
    const TFileDat* record = m_form->FileDat();
    QCOMPARE(record->FileName, QFile::encodeName(QStringLiteral("файл №2.bin")).toStdString());
    QCOMPARE(record->FilePath, QFile::encodeName(m_dir.filePath(QStringLiteral("папка два")) + '/').toStdString());
    QCOMPARE(record->MD5Str, referenceMd5(second).toStdString());
    QCOMPARE(m_form->MdLabel->Caption(), referenceMd5(second));
    QVERIFY(referenceMd5(first) != referenceMd5(second));
    QCOMPARE(m_offered.last(), first);
}

void TestMainWindow::links()
{
    TListView* list = m_form->ProdList;
    QCOMPARE(list->columnCount(), 1);
    QVERIFY(!list->header()->isHidden());
    QVERIFY(!list->header()->sectionsClickable());
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Полезные ссылки"));
    QCOMPARE(list->header()->sectionSize(0), 354);
    QCOMPARE(list->toolTip(),
             QStringLiteral("Щёлкните дважды по выбранному пункту, чтобы открыть страницу в браузере"));
    QCOMPARE(list->palette().color(QPalette::Base), QColor(231, 231, 241));
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->ItemIndex(), -1);

    QCOMPARE(m_form->ImageList->Count(), 15);
    QCOMPARE(list->Count(), 15);
    QSet<QString> captions;
    QSet<QString> addresses;
    QList<QImage> pictures;
    for (int k = 0; k < list->Count(); ++k) {
        const TListItem* item = list->Item(k);
        QVERIFY(!item->Caption().isEmpty());
        QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        QCOMPARE(item->ImageIndex(), k);
        QCOMPARE(item->SubItems().size(), 1);
        const QUrl url(item->SubItems().first(), QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty(),
                 qPrintable(item->SubItems().first()));
        captions.insert(item->Caption());
        addresses.insert(item->SubItems().first());

        // Picture k of the image list, drawn (not blank) and 16 x 16.
        const QImage shown = item->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage own = m_form->ImageList->Icon(k).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(16, 16));
        QCOMPARE(shown, own);
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(shown.pixel(x, y)) > 0;
        QVERIFY2(opaque > 30, qPrintable(QString::number(k)));
        pictures.append(shown);
    }
    QCOMPARE(captions.size(), 15);
    QCOMPARE(addresses.size(), 15);
    for (int a = 0; a < pictures.size(); ++a)
        for (int b = a + 1; b < pictures.size(); ++b)
            QVERIFY2(pictures[a] != pictures[b], qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
}

void TestMainWindow::linkDoubleClick_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 7;
    QTest::newRow("last") << 14;
}

void TestMainWindow::linkDoubleClick()
{
    QFETCH(int, entry);
    TListView* list = m_form->ProdList;
    TListItem* item = list->Item(entry);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    doubleClick(list->viewport(), at);
    QCOMPARE(list->ItemIndex(), entry);
    QCOMPARE(m_urls.opened.size(), 1);
    QCOMPARE(m_urls.opened.first(), QUrl::fromUserInput(item->SubItems().first()));

    // With nothing selected a double-click opens nothing.
    m_urls.opened.clear();
    list->clearSelection();
    QCOMPARE(list->ItemIndex(), -1);
    m_form->ProdListDblClick(list);
    QVERIFY(m_urls.opened.isEmpty());
}

void TestMainWindow::emptySpaceDeselects()
{
    // Give the list room below its entries, then click an entry and that room.
    TListView* list = m_form->ProdList;
    m_form->move(0, 0);
    m_form->setFixedSize(374, 500);
    list->setGeometry(8, 44, 358, 440);
    QTest::qWait(50);
    const QPoint entry = list->visualItemRect(list->Item(3)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QCOMPARE(list->ItemIndex(), 3);
    QCOMPARE(list->ItemFocused(), list->Item(3));
    // Hovering an entry marks it hot but selects nothing else.
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->Item(5)).center());
    QTRY_COMPARE(list->HotItem(), list->Item(5));
    QCOMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(list->ItemIndex(), 3);

    const QPoint empty(50, list->viewport()->height() - 10);
    QVERIFY(list->itemAt(empty) == nullptr);
    QTest::mouseMove(list->viewport(), empty);
    QTRY_VERIFY(list->HotItem() == nullptr);
    doubleClick(list->viewport(), empty);
    QCOMPARE(list->ItemIndex(), -1);
    QVERIFY(list->ItemFocused() == nullptr);
    QVERIFY(m_urls.opened.isEmpty());
}

void TestMainWindow::errorBox_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("button click") << QStringLiteral("button");
    QTest::newRow("label double-click") << QStringLiteral("label");
    QTest::newRow("posted message") << QStringLiteral("message");
    QTest::newRow("event outside the controls") << QStringLiteral("event");
}

void TestMainWindow::errorBox()
{
    QFETCH(QString, source);
    QString expectedText;
    if (source == QLatin1String("button")) {
        const TControlEvent original = m_form->StartBt->OnClick;
        m_form->StartBt->OnClick = [](TObject*) { throw std::runtime_error("Нельзя открыть"); };
        QTest::mouseClick(m_form->StartBt, Qt::LeftButton);
        m_form->StartBt->OnClick = original;
        expectedText = QStringLiteral("Нельзя открыть");
    } else if (source == QLatin1String("label")) {
        m_form->MdLabel->OnDblClick = [](TObject*) { throw std::runtime_error("clipboard busy"); };
        doubleClick(m_form->MdLabel);
        expectedText = QStringLiteral("clipboard busy");
    } else if (source == QLatin1String("message")) {
        FailingForm failing;
        QVERIFY(PostMessage(failing.Handle(), WM_USER + 7, 0, 0));
        QTRY_VERIFY(!m_errorBoxes.isEmpty());
        expectedText = QStringLiteral("message handler failed");
    } else {
        FailingObject failing;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&failing, &event);
        expectedText = QStringLiteral("event handler failed");
    }
    QCOMPARE(m_errorBoxes.size(), 1);
    QCOMPARE(m_errorBoxes.first().first, QStringLiteral("Talvane Team"));
    QCOMPARE(m_errorBoxes.first().second, expectedText);

    // The program goes on: a job runs to its end through the real button.
    const QString path = makeFile(QStringLiteral("goes-on.bin"), 90000);
    runJob(path);
    QCOMPARE(m_form->MdLabel->Caption(), referenceMd5(path));
    QCOMPARE(m_errorBoxes.size(), 1);
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
