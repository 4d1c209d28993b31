// The main window driven through its real widgets on the offscreen platform:
// jobs started with the real button, files chosen through the open dialog's
// answer seam, digests checked against OpenSSL's MD5, links caught by a URL
// handler, error boxes caught by the application's error-box seam.

#include "Application.h"
#include "Clipboard.h"
#include "ExtCtrls.h"
#include "ImageList.h"
#include "Label.h"
#include "ListView.h"
#include "MD5ThUnit.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "QtNative.h"
#include "ReferenceMd5.h"
#include "SpeedButton.h"
#include "UiTestSupport.h"
#include "main.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <memory>
#include <stdexcept>

#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Busy = QStringLiteral("Стоп");
const QString Idle = QStringLiteral("Открыть");
const QString CopyHint = QStringLiteral("двойной щелчёк - копировать в буфер");
constexpr TColor Navy(0, 0, 128);
constexpr TColor Purple(128, 0, 128);
constexpr TColor Blue(0, 0, 255);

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
    ProgressSpy(TMainForm* form) : m_form(form), m_window(QtNative(form))
    {
        m_window->installEventFilter(this);
    }
    ~ProgressSpy() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    struct Report {
        int percent;
        QString caption;
    };
    QList<Report> reports;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != TQtFormMessage::eventType())
            return false;
        const TMessage message = static_cast<TQtFormMessage*>(event)->Message;
        if (message.Msg != WM_USER + 2)
            return false;
        static_cast<QObject*>(watched)->event(event);
        reports.append({static_cast<int>(message.WParam), QText(m_form->MdLabel->Caption())});
        return true;
    }

private:
    TMainForm* m_form;
    QPointer<QWidget> m_window;  // goes with the form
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
    int m_threadsAtStart = 0;  // the process's own threads before any window
    QStringList m_offered;        // what the dialog's name box held, per call
    QStringList m_nameFilters;    // as the last dialog was set up
    QFileDialog::FileMode m_fileMode = QFileDialog::ExistingFile;
    bool m_nativeDialog = true;
    QList<QPair<QString, QString>> m_errorBoxes;  // caption, text
    UrlCatcher m_urls;
    std::function<void()> m_whileDialog;  // runs while the dialog is "open"

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void layout();
    void openDialogSetUp();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void twoQuickClicks();
    void newJobReplacesRecord();
    void links();
    void emptySpaceDeselects();
    void errorBox_data();
    void errorBox();
    void enterOpensLink_data();
    void enterOpensLink();
    void keyboardShowsListFocus_data();
    void keyboardShowsListFocus();

    void dropFiles_data();
    void dropFiles();
    void dropNamesAsBytes_data();
    void dropNamesAsBytes();
    void commandLineFromAGoneFolder();
    void programStarted_data();
    void programStarted();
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
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Tag == 1, 30000);
    // The clipboard is read without the window waiting for it; the job is
    // over once its answer has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->CheckingClipboard(), 5000);
}

void TestMainWindow::startAndWaitForPercentage(const QString& path)
{
    m_answers.append(path);
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QText(m_form->MdLabel->Caption()).startsWith(QStringLiteral("обработка: ")), 30000);
    QVERIFY(m_form->Busy());
}

void TestMainWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_threadsAtStart = UnnamedThreadCountAtRest();
    Application->Title = "Talvane Team";
    SetOpenDialogAnswerHook([this](QFileDialog& dialog) -> std::optional<QString> {
        ++m_dialogCalls;
        m_offered.append(dialog.selectedFiles().value(0));
        m_nameFilters = dialog.nameFilters();
        m_fileMode = dialog.fileMode();
        m_nativeDialog = !dialog.testOption(QFileDialog::DontUseNativeDialog);
        if (m_whileDialog)
            m_whileDialog();
        if (m_answers.isEmpty())
            return std::nullopt;
        return m_answers.takeFirst();
    });
    TApplication::SetErrorBoxHook([this](const std::string& caption, const std::string& text) {
        m_errorBoxes.append({QText(caption), QText(text)});
    });
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
}

void TestMainWindow::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    SetOpenDialogAnswerHook(nullptr);
    TApplication::SetErrorBoxHook(nullptr);
}

void TestMainWindow::init()
{
    m_answers.clear();
    m_dialogCalls = 0;
    m_offered.clear();
    m_errorBoxes.clear();
    m_urls.opened.clear();
    m_whileDialog = nullptr;
    Clipboard().SetAsText("left from before");
    m_form = std::make_unique<TMainForm>();
    m_form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(m_form.get())));
    // The window's first look at the clipboard is over, its thread gone.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->ReadingClipboardChange(), 10000);
}

void TestMainWindow::cleanup()
{
    m_form.reset();
    // A window that goes lets its worker go without waiting for it; the next
    // test counts threads, so it starts only once that worker has ended.
    UnnamedThreadCountAwaiting(m_threadsAtStart);
    QVERIFY(m_errorBoxes.isEmpty() || QTest::currentTestFunction() == QByteArray("errorBox"));
}

// The layout's places, names, states and focus are the shared scenarios';
// here is how Qt's widgets carry them.
void TestMainWindow::layout()
{
    TMainForm& f = *m_form;
    QWidget* window = QtNative(&f);
    QtGraphicWidget* label = QtNative(f.MdLabel);
    QtGraphicWidget* button = QtNative(f.StartBt);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->palette().color(QPalette::Window), QColor(217, 217, 234));
    QCOMPARE(window->font().pixelSize(), 11);
    QCOMPARE(window->font().family(), QStringLiteral("MS Sans Serif"));

    // The widgets carry their fields' names.
    QCOMPARE(window->findChild<QtGraphicWidget*>(QStringLiteral("MdLabel")), label);
    QCOMPARE(window->findChild<QtGraphicWidget*>(QStringLiteral("StartBt")), button);
    QCOMPARE(window->findChild<QTreeWidget*>(QStringLiteral("ProdList")), QtNative(f.ProdList));
    QCOMPARE(window->findChild<QtGraphicWidget*>(QStringLiteral("AboutBt")), QtNative(f.AboutBt));

    QCOMPARE(label->font().pixelSize(), 15);
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    // A caption's navy ink is centred in the label.
    f.MdLabel->SetCaption("d41d8cd98f00b204e9800998ecf8427e");
    {
        const QImage drawn = label->grab().toImage();
        int first = drawn.width();
        int last = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixelColor(x, y) == QColor(0, 0, 128)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        QVERIFY(last >= 0);
        QVERIFY2(std::abs(first - (drawn.width() - 1 - last)) <= 3, qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
    }
    f.MdLabel->SetCaption("");

    QCOMPARE(button->text(), Idle);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QVERIFY(QtNative(f.ProdList)->focusPolicy() & Qt::TabFocus);
}

void TestMainWindow::openDialogSetUp()
{
    runJob(makeFile(QStringLiteral("whole.bin"), 5000));
    // The dialog as it was set up: one all-files filter, non-existing names allowed.
    QCOMPARE(m_dialogCalls, 1);
    QCOMPARE(m_nameFilters, QStringList{QStringLiteral("Все файлы (*.*) (*)")});
    QCOMPARE(m_fileMode, QFileDialog::AnyFile);
    // The desktop's own dialog where there is one (none offscreen).
    QVERIFY(m_nativeDialog);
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
            doubleClick(QtNative(m_form->MdLabel));
    }
    const QString caption = QText(m_form->MdLabel->Caption());
    const int tag = m_form->MdLabel->Tag;
    const TColor colour = m_form->MdLabel->FontColor();
    const QString tip = QtNative(m_form->MdLabel)->toolTip();
    const bool cursorSet = QtNative(m_form->MdLabel)->testAttribute(Qt::WA_SetCursor);
    const TFileDat* record = m_form->FileDat();
    const QString clipboard = QText(Clipboard().AsText());

    const int callsBefore = m_dialogCalls;
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);  // no answer queued: cancel
    QCOMPARE(m_dialogCalls, callsBefore + 1);
    // The name box offered the path chosen last.
    if (!chosen.isEmpty())
        QCOMPARE(m_offered.last(), chosen);
    QTest::qWait(100);

    QCOMPARE(QText(m_form->StartBt->Caption()), Idle);
    QCOMPARE(QText(m_form->MdLabel->Caption()), caption);
    QCOMPARE(m_form->MdLabel->Tag, tag);
    QCOMPARE(m_form->MdLabel->FontColor(), colour);
    QCOMPARE(QtNative(m_form->MdLabel)->toolTip(), tip);
    QCOMPARE(QtNative(m_form->MdLabel)->testAttribute(Qt::WA_SetCursor), cursorSet);
    QCOMPARE(m_form->FileDat(), record);
    QCOMPARE(QText(Clipboard().AsText()), clipboard);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
}

void TestMainWindow::twoQuickClicks()
{
    const QString path = makeSparseFile(QStringLiteral("quick.bin"), qint64(1) << 30);
    const int threadsBefore = UnnamedThreadCountAtRest();
    m_answers.append(path);
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    QCOMPARE(QText(m_form->StartBt->Caption()), Busy);
    // The second click comes before the start message was handled: it handles
    // it first and then stops the job that it started.
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    QCOMPARE(m_dialogCalls, 1);
    QCOMPARE(QText(m_form->StartBt->Caption()), Idle);
    QCOMPARE(QText(m_form->MdLabel->Caption()), QString());
    QCOMPARE(m_form->MdLabel->Tag, 0);
    QVERIFY(!m_form->Busy());
    QVERIFY(m_form->HashThread() == nullptr);
    QCOMPARE(UnnamedThreadCountAwaiting(threadsBefore), threadsBefore);
    QTest::qWait(300);
    QCOMPARE(QText(m_form->MdLabel->Caption()), QString());
    QCOMPARE(QText(m_form->StartBt->Caption()), Idle);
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
    QCOMPARE(QText(m_form->MdLabel->Caption()), referenceMd5(second));
    QVERIFY(referenceMd5(first) != referenceMd5(second));
    QCOMPARE(m_offered.last(), first);
}

void TestMainWindow::links()
{
    TListView* list = m_form->ProdList;
    QTreeWidget* tree = QtNative(list);
    QCOMPARE(tree->columnCount(), 1);
    QVERIFY(!tree->header()->isHidden());
    QVERIFY(!tree->header()->sectionsClickable());
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Полезные ссылки"));
    QCOMPARE(tree->header()->sectionSize(0), 354);
    QCOMPARE(tree->toolTip(),
             QStringLiteral("Щёлкните дважды по выбранному пункту, чтобы открыть страницу в браузере"));
    QCOMPARE(tree->palette().color(QPalette::Base), QColor(231, 231, 241));
    QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->ItemIndex(), -1);

    QCOMPARE(m_form->ImageList->Count(), 15);
    QCOMPARE(list->Count(), 15);
    QCOMPARE(tree->topLevelItemCount(), 15);
    QSet<QString> captions;
    QSet<QString> addresses;
    QList<QImage> pictures;
    for (int k = 0; k < list->Count(); ++k) {
        const TListItem* item = list->Item(k);
        const QTreeWidgetItem* row = tree->topLevelItem(k);
        QVERIFY(row);
        QCOMPARE(item->Index(), k);
        QVERIFY(!item->Caption().empty());
        QCOMPARE(row->text(0), QText(item->Caption()));
        QVERIFY(!(row->flags() & Qt::ItemIsEditable));
        QCOMPARE(item->ImageIndex(), k);
        QCOMPARE(item->SubItems().size(), std::size_t(1));
        const QString address = QText(item->SubItems().front());
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty(),
                 qPrintable(address));
        captions.insert(QText(item->Caption()));
        addresses.insert(address);

        // Picture k of the image list, drawn (not blank) and 16 x 16.
        const QImage shown = row->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage own = QtIcon(m_form->ImageList, k).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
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

void TestMainWindow::emptySpaceDeselects()
{
    // Give the list room below its entries, then click an entry and that room.
    TListView* list = m_form->ProdList;
    QTreeWidget* tree = QtNative(list);
    QtNative(m_form.get())->move(0, 0);
    QtNative(m_form.get())->setFixedSize(374, 500);
    list->SetBounds(8, 44, 358, 440);
    QTest::qWait(50);
    const QPoint entry = tree->visualItemRect(QtNative(list)->topLevelItem(3)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, entry);
    QCOMPARE(list->ItemIndex(), 3);
    QCOMPARE(list->ItemFocused(), list->Item(3));
    // Hovering an entry marks it hot but selects nothing else.
    QTest::mouseMove(tree->viewport(), tree->visualItemRect(QtNative(list)->topLevelItem(5)).center());
    QTRY_COMPARE(list->HotItem(), list->Item(5));
    QCOMPARE(tree->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(list->ItemIndex(), 3);

    const QPoint empty(50, tree->viewport()->height() - 10);
    QVERIFY(tree->itemAt(empty) == nullptr);
    QTest::mouseMove(tree->viewport(), empty);
    QTRY_VERIFY(list->HotItem() == nullptr);
    doubleClick(tree->viewport(), empty);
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
        QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
        m_form->StartBt->OnClick = original;
        expectedText = QStringLiteral("Нельзя открыть");
    } else if (source == QLatin1String("label")) {
        m_form->MdLabel->OnDblClick = [](TObject*) { throw std::runtime_error("clipboard busy"); };
        doubleClick(QtNative(m_form->MdLabel));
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
    QCOMPARE(QText(m_form->MdLabel->Caption()), referenceMd5(path));
    QCOMPARE(m_errorBoxes.size(), 1);
}

namespace {

// What the window answered to one drag: whether the drag and the drop were
// accepted, and the action each one named.
struct DragAnswer {
    bool enter = false;
    bool move = false;
    bool drop = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// A drag from the desktop as Qt's window system side delivers it: to the
// top-level window at a point in it, which hands it on to the widget under
// that point or the nearest of its parents that takes drops.
DragAnswer dragAndDrop(QWidget* window, QPoint at, const QMimeData& data,
                       Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                       const std::function<void()>& beforeDrop = {})
{
    QWindow* handle = window->windowHandle();
    DragAnswer answer;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    answer.enter = enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
    QDragMoveEvent move(at + QPoint(1, 1), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    answer.move = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
    if (beforeDrop)
        beforeDrop();
    // Qt hands the drop on only to a window that took the drag.
    QDropEvent drop(at + QPoint(1, 1), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    answer.drop = drop.isAccepted();
    answer.dropAction = answer.drop ? drop.dropAction() : Qt::IgnoreAction;
    return answer;
}

}  // namespace

// What every toolkit's drop does is among the shared scenarios; here are
// Qt's own cases: the widget the drop lands on, a link, a URI of another
// host, text that is a path, a file gone before the drop, a FIFO.
void TestMainWindow::dropFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("where");  // the control the drop lands on
    QTest::newRow("one file, on the label") << QStringLiteral("one file") << true << QStringLiteral("MdLabel");
    QTest::newRow("one file, on the button") << QStringLiteral("one file") << true << QStringLiteral("StartBt");
    QTest::newRow("one file, on the background") << QStringLiteral("one file") << true << QStringLiteral("");
    QTest::newRow("a link to a file") << QStringLiteral("link") << true << QStringLiteral("ProdList");
    QTest::newRow("a file on another host") << QStringLiteral("remote file") << false << QStringLiteral("ProdList");
    QTest::newRow("text, no address") << QStringLiteral("text") << false << QStringLiteral("ProdList");
    QTest::newRow("a file that goes before the drop") << QStringLiteral("goes") << false << QStringLiteral("ProdList");
    QTest::newRow("a pipe") << QStringLiteral("fifo") << false << QStringLiteral("ProdList");
}

void TestMainWindow::dropFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    QFETCH(QString, where);

    // A digest already on show, which a refused drop must leave as it is.
    const QString before = makeFile(QStringLiteral("before.bin"), 5000);
    runJob(before);
    const QString digestBefore = QText(m_form->MdLabel->Caption());
    QCOMPARE(digestBefore, referenceMd5(before));

    const QString file = makeFile(QStringLiteral("dropped ф.bin"), 100000);
    QString expected = file;  // the path the job must take
    QMimeData data;
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    if (kind == "one file") {
        data.setUrls({QUrl::fromLocalFile(file)});
    } else if (kind == "link") {
        expected = m_dir.filePath(QStringLiteral("link.bin"));
        QVERIFY(QFile::link(file, expected));
        data.setUrls({QUrl::fromLocalFile(expected)});
    } else if (kind == "remote file") {
        QUrl url = QUrl::fromLocalFile(file);
        url.setHost(QStringLiteral("elsewhere.example"));
        data.setUrls({url});
    } else if (kind == "text") {
        data.setText(file);
    } else if (kind == "fifo") {
        const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        data.setUrls({QUrl::fromLocalFile(fifo)});
    } else if (kind == "goes") {
        expected = m_dir.filePath(QStringLiteral("going.bin"));
        QVERIFY(QFile::copy(file, expected));
        data.setUrls({QUrl::fromLocalFile(expected)});
    }

    QWidget* window = QtNative(m_form.get());
    QPoint at(200, 40);  // the window's background, below the label
    if (!where.isEmpty()) {
        QWidget* target = window->findChild<QWidget*>(where);
        QVERIFY(target);
        at = target->mapTo(window, target->rect().center());
        QVERIFY(window->childAt(at));
    }
    // The drag is taken while the file is there; the drop, once it has gone,
    // changes nothing.
    const bool goes = kind == "goes";
    const DragAnswer answer = dragAndDrop(window, at, data, offered, [&] {
        if (goes)
            QFile::remove(expected);
    });
    QCOMPARE(answer.enter, taken || goes);
    QCOMPARE(answer.move, taken || goes);
    QCOMPARE(answer.drop, taken);
    const Qt::DropAction wanted = taken ? Qt::CopyAction : Qt::IgnoreAction;
    QCOMPARE(answer.dropAction, wanted);

    if (!taken) {
        QTest::qWait(100);
        QVERIFY(!m_form->Busy());
        QCOMPARE(QText(m_form->StartBt->Caption()), Idle);
        QCOMPARE(QText(m_form->MdLabel->Caption()), digestBefore);
        QCOMPARE(m_form->MdLabel->Tag, 1);
        QCOMPARE(QText(m_form->FileDat()->FileName), QFileInfo(before).fileName());
        QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
        QCOMPARE(m_offered.last(), before);
        return;
    }
    QCOMPARE(QText(m_form->StartBt->Caption()), Busy);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Tag == 1, 30000);
    QCOMPARE(QText(m_form->MdLabel->Caption()), referenceMd5(file));
    QCOMPARE(QText(m_form->FileDat()->FileName), QFileInfo(expected).fileName());
    // The dialog offers the dropped path next time.
    const int calls = m_dialogCalls;
    QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
    QCOMPARE(m_dialogCalls, calls + 1);
    QCOMPARE(m_offered.last(), expected);
}

void TestMainWindow::dropNamesAsBytes_data()
{
    QTest::addColumn<QByteArray>("uriName");  // the name's part of the URI, after the folder's
    QTest::addColumn<QByteArray>("hashed");   // the file whose digest the job shows; empty: refused
    QTest::newRow("a name that is not UTF-8") << QByteArray("caf%E9.bin") << QByteArray("caf\xE9.bin");
    QTest::newRow("a name in UTF-8") << QByteArray("caf%EF%BF%BD.bin") << QByteArray("caf\xEF\xBF\xBD.bin");
    QTest::newRow("an escaped NUL") << QByteArray("cut.bin%00.txt") << QByteArray();
    QTest::newRow("a query") << QByteArray("cut.bin?x=1") << QByteArray();
    QTest::newRow("relative") << QByteArray() << QByteArray();
    QTest::newRow("localhost") << QByteArray("//localhost") << QByteArray("cut.bin");
}

// A dropped URI names its file by bytes: a name that is not UTF-8 is not
// read as one that has a replacement character in its place, and no escape
// or relative form names a file other than the one written.
void TestMainWindow::dropNamesAsBytes()
{
    QFETCH(QByteArray, uriName);
    QFETCH(QByteArray, hashed);
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // Each file of its own content, so that a digest tells which was read.
    QMap<QByteArray, QString> digests;
    for (const QByteArray& name : {QByteArray("caf\xE9.bin"), QByteArray("caf\xEF\xBF\xBD.bin"), QByteArray("cut.bin")}) {
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray content = "content of " + name;
        QCOMPARE(::write(fd, content.constData(), static_cast<std::size_t>(content.size())), content.size());
        ::close(fd);
        digests[name] = QString::fromStdString(ReferenceMd5(content.constData(), static_cast<std::size_t>(content.size())));
    }
    QByteArray uri;
    if (uriName.isEmpty()) {
        // Relative to the current folder, which holds such a file.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        uri = "file:cut.bin";
    } else if (uriName.startsWith("//")) {
        uri = "file:" + uriName + QUrl::toPercentEncoding(QFile::decodeName(folder), "/") + "/" + hashed;
    } else {
        uri = "file://" + QUrl::toPercentEncoding(QFile::decodeName(folder), "/") + "/" + uriName;
    }
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uri + "\r\n");
    const DragAnswer answer = dragAndDrop(QtNative(m_form.get()), QPoint(200, 200), data);
    QDir::setCurrent(QDir::rootPath());
    QCOMPARE(answer.drop, !hashed.isEmpty());
    if (hashed.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(!m_form->Busy());
        QVERIFY(m_form->FileDat() == nullptr);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_form->MdLabel->Tag == 1, 30000);
    QCOMPARE(QText(m_form->MdLabel->Caption()), digests[hashed]);
    QCOMPARE(m_form->FileDat()->FileName, hashed.toStdString());
}

// A name typed in a folder that has since been deleted names no file: the
// job says so, and never reads a file of that name in the root folder.
void TestMainWindow::commandLineFromAGoneFolder()
{
    const QString gone = m_dir.filePath(QStringLiteral("gone-folder"));
    QVERIFY(QDir().mkdir(gone));
    const QString name = QStringLiteral("quorvel-decoy-%1.bin").arg(QCoreApplication::applicationPid());
    QFile decoy(QDir::root().filePath(name));
    const bool decoyMade = decoy.open(QIODevice::WriteOnly) && decoy.write("not the file") > 0;
    decoy.close();
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(gone));
    QVERIFY(QDir().rmdir(gone));
    m_form->OpenCommandLine({name.toStdString()});
    // The program stays in its folder, gone or not, while the job runs.
    QTRY_COMPARE_WITH_TIMEOUT(QText(m_form->StartBt->Caption()), Idle, 30000);
    QDir::setCurrent(cwd);
    if (decoyMade)
        QFile::remove(decoy.fileName());
    QCOMPARE(QText(m_form->MdLabel->Caption()), QStringLiteral("файл не найден"));
    QCOMPARE(m_form->MdLabel->Tag, 0);
    if (!decoyMade)
        QSKIP("no decoy in the root folder (not writable): only the failure was checked");
}

void TestMainWindow::programStarted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("usage");
    QTest::newRow("one file") << QStringList{QStringLiteral("FILE")} << false;
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("two files") << QStringList{QStringLiteral("FILE"), QStringLiteral("FILE")} << false;
    QTest::newRow("three files") << QStringList{QStringLiteral("FILE"), QStringLiteral("FILE"), QStringLiteral("FILE")}
                                 << true;
    QTest::newRow("an option") << QStringList{QStringLiteral("-x")} << true;
    // Names that the toolkit would take for options of its own are the
    // program's after "--", as any other name.
    for (const char* name : {"-reverse", "-platform", "-title", "-geometry", "-qwindowtitle", "-widgetcount",
                             "-plugin", "-icon", "-platformtheme", "-testability", "-style"})
        QTest::newRow(qPrintable(QStringLiteral("a file named ") + QLatin1String(name)))
            << QStringList{QStringLiteral("--"), QLatin1String(name)} << false;
    QTest::newRow("a toolkit's option") << QStringList{QStringLiteral("-reverse")} << true;
}

void TestMainWindow::programStarted()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, usage);
    const QString file = makeFile(QStringLiteral("started.bin"), 1000);
    for (QString& a : arguments)
        if (a == QStringLiteral("FILE"))
            a = file;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    for (const QString& a : std::as_const(arguments))
        if (a.startsWith('-') && a != QLatin1String("--") && a != QLatin1String("-x")) {
            QFile::remove(m_dir.filePath(a));
            QVERIFY(QFile::copy(file, m_dir.filePath(a)));
        }
    program.setWorkingDirectory(m_dir.path());
    program.start(QStringLiteral(QUORVEL_PROGRAM), arguments);
    QVERIFY(program.waitForStarted(10000));
    const QByteArray line = QStringLiteral("Использование: Quorvel [ФАЙЛ [ФАЙЛ2]]\n").toUtf8();
    QByteArray written;
    if (usage) {
        QTRY_VERIFY_WITH_TIMEOUT((written += program.readAllStandardError()).contains(line), 20000);
        QCOMPARE(written.count(line), 1);
    } else {
        QTest::qWait(1500);
        written += program.readAllStandardError();
        QVERIFY2(!written.contains(line), written.constData());
    }
    // It opens its window and waits for the user, whatever the arguments.
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

// ---- The keyboard --------------------------------------------------------

namespace {

// The widget a key goes to, as the desktop delivers it: the focus of the
// window, which is the active one, as a window the user types into is.
QWidget* keyTarget(TMainForm* form)
{
    QWidget* window = QtNative(form);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window->focusWidget() ? window->focusWidget() : window;
}

}  // namespace

void TestMainWindow::enterOpensLink_data()
{
    QTest::addColumn<QList<int>>("moves");  // keys pressed before Enter
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("entry");  // -1: nothing opens
    // Return opens on every toolkit (tests/ui/contract); Qt also names the
    // keypad's Enter, which must open as well.
    QTest::newRow("End, keypad Enter") << QList<int>{Qt::Key_End} << int(Qt::Key_Enter) << 14;
    QTest::newRow("Down, keypad Enter") << QList<int>{Qt::Key_Down} << int(Qt::Key_Enter) << 0;
}

void TestMainWindow::enterOpensLink()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, key);
    QFETCH(int, entry);
    QTreeWidget* tree = QtNative(m_form->ProdList);
    QCOMPARE(keyTarget(m_form.get()), tree);
    for (int move : moves)
        QTest::keyClick(tree, Qt::Key(move));
    QCOMPARE(m_form->ProdList->ItemIndex(), entry);
    QTest::keyClick(tree, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    if (entry < 0) {
        QVERIFY(m_urls.opened.isEmpty());
        return;
    }
    QCOMPARE(m_urls.opened.size(), 1);
    QCOMPARE(m_urls.opened.first(), QUrl::fromUserInput(QText(m_form->ProdList->Item(entry)->SubItems().front())));
    QCOMPARE(m_form->ProdList->ItemIndex(), entry);  // Enter moves nothing
}

void TestMainWindow::keyboardShowsListFocus_data()
{
    QTest::addColumn<int>("clicked");  // the entry clicked first, or -1
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("entry");
    // Where each key moves the selection is the shared scenarios'; here, how
    // Qt draws it, after a key alone and after a click.
    QTest::newRow("Down") << -1 << QList<int>{Qt::Key_Down} << 0;
    QTest::newRow("PageDown") << -1 << QList<int>{Qt::Key_Down, Qt::Key_PageDown} << -2;  // somewhere below
    QTest::newRow("click 3, Down") << 3 << QList<int>{Qt::Key_Down} << 4;
}

void TestMainWindow::keyboardShowsListFocus()
{
    QFETCH(int, clicked);
    QFETCH(QList<int>, moves);
    QFETCH(int, entry);
    TListView* list = m_form->ProdList;
    QTreeWidget* tree = QtNative(list);
    QCOMPARE(keyTarget(m_form.get()), tree);
    QVERIFY(list->ItemFocused() == nullptr);
    if (clicked >= 0) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(QtNative(list)->topLevelItem(clicked)).center());
        QCOMPARE(list->ItemIndex(), clicked);
    }
    for (int move : moves)
        QTest::keyClick(tree, Qt::Key(move));
    const int at = list->ItemIndex();
    if (entry >= 0)
        QCOMPARE(at, entry);
    else
        QVERIFY(at > 1);
    // Selected and focused together.
    QCOMPARE(list->ItemFocused(), list->Item(at));
    QVERIFY(QtNative(list)->topLevelItem(at)->isSelected());

    // Drawn so: the row's face in the selection colour, and a focus frame on
    // its edge in a colour other than that face.
    QApplication::processEvents();
    const QImage drawn = tree->viewport()->grab().toImage();
    const QRect row = tree->visualItemRect(QtNative(list)->topLevelItem(at));
    QVERIFY(drawn.rect().contains(row));
    const int x = row.right() - 8;  // clear of the text
    const QColor face = drawn.pixelColor(x, row.center().y());
    const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
    };
    QVERIFY2(near(face, highlight), qPrintable(face.name() + ' ' + highlight.name()));
    QVERIFY2(!near(drawn.pixelColor(x, row.top()), face) || !near(drawn.pixelColor(x, row.bottom()), face),
             "no focus frame on the row's edge");

    // Without the focus the selection is not drawn.
    QWidget* other = new QWidget(QtNative(m_form.get()));
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(0, 0, 1, 1);
    other->show();
    other->setFocus();
    QTRY_VERIFY(!tree->hasFocus());
    const QImage unfocused = tree->viewport()->grab().toImage();
    QCOMPARE(unfocused.pixelColor(x, row.center().y()), QColor(231, 231, 241));
    delete other;
}

#include "tst_mainwindow.moc"
