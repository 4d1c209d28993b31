// The widget half of the platform layer on its own: close actions and modal
// show of forms, posted messages, the open dialog's set-up and answers, the
// list's selection reports and focus-dependent drawing, label hints, and
// ProcessMessages serving worker requests.

#include "Application.h"
#include "Form.h"
#include "Label.h"
#include "ListView.h"
#include "OpenDialog.h"
#include "Thread.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace {

class RecordingForm final : public TForm {
public:
    QList<TMessage> received;

protected:
    void WndProc(TMessage& message) override { received.append(message); }
};

class SyncThread final : public TThread {
public:
    std::atomic<bool> ran{false};

protected:
    void Execute() override
    {
        Synchronize([this] { ran = true; });
    }
};

}  // namespace

class TestPlatformGui final : public QObject {
    Q_OBJECT

    QList<QPair<QString, QString>> m_errorBoxes;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_errorBoxes.clear(); }

    void closeAction_data();
    void closeAction();
    void failingCloseHandlerKeepsWindow();
    void showModal();
    void postedMessages();
    void openDialog_data();
    void openDialog();
    void selectionReports();
    void selectionDrawnOnlyWhileFocused();
    void labelHint();
    void processMessagesServesWorkers();
};

void TestPlatformGui::initTestCase()
{
    Application->Title = QStringLiteral("Test title");
    TApplication::SetErrorBoxHook([this](const QString& caption, const QString& text) {
        m_errorBoxes.append({caption, text});
    });
}

void TestPlatformGui::cleanupTestCase()
{
    TApplication::SetErrorBoxHook(nullptr);
    TOpenDialog::SetAnswerHook(nullptr);
}

void TestPlatformGui::closeAction_data()
{
    QTest::addColumn<TCloseAction>("action");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("alive");
    QTest::addColumn<bool>("closeResult");
    QTest::newRow("caNone") << TCloseAction::caNone << true << true << false;
    QTest::newRow("caHide") << TCloseAction::caHide << false << true << true;
    QTest::newRow("caFree") << TCloseAction::caFree << false << false << true;
    QTest::newRow("caMinimize") << TCloseAction::caMinimize << true << true << false;
}

void TestPlatformGui::closeAction()
{
    QFETCH(TCloseAction, action);
    QFETCH(bool, visible);
    QFETCH(bool, alive);
    QFETCH(bool, closeResult);

    QPointer<TForm> form = new TForm;
    form->SetBorder(TFormBorderStyle::bsSingle, {});
    form->SetClientSize(200, 100);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    int calls = 0;
    form->OnClose = [&](TObject* sender, TCloseAction& a) {
        ++calls;
        QCOMPARE(sender, static_cast<TObject*>(form.data()));
        QCOMPARE(a, TCloseAction::caHide);  // what closing does unless the handler says otherwise
        a = action;
    };
    QCOMPARE(form->close(), closeResult);
    QCOMPARE(calls, 1);
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!form.isNull(), alive);
    if (form) {
        QCOMPARE(form->isVisible(), visible);
        QCOMPARE(form->isMinimized(), action == TCloseAction::caMinimize);
        delete form;
    }
}

void TestPlatformGui::failingCloseHandlerKeepsWindow()
{
    TForm form;
    form.show();
    form.OnClose = [](TObject*, TCloseAction&) { throw std::runtime_error("cannot close now"); };
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(m_errorBoxes.size(), 1);
    QCOMPARE(m_errorBoxes.first(), qMakePair(QStringLiteral("Test title"), QStringLiteral("cannot close now")));
}

void TestPlatformGui::showModal()
{
    TForm owner;
    owner.show();
    QPointer<TForm> dialog = new TForm(&owner);
    dialog->OnClose = [](TObject*, TCloseAction& a) { a = TCloseAction::caFree; };
    QTimer::singleShot(50, dialog, [&] {
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        dialog->close();
    });
    QCOMPARE(dialog->ShowModal(), mrCancel);
    // Freed once the loop handles the release that closing posted.
    QVERIFY(!dialog.isNull());
    QTRY_VERIFY(dialog.isNull());

    TForm second(&owner);
    QTimer::singleShot(20, &second, [&] {
        second.ModalResult = mrOk;
        second.close();
    });
    QCOMPARE(second.ShowModal(), mrOk);
}

void TestPlatformGui::postedMessages()
{
    auto* form = new RecordingForm;
    const HWND handle = form->Handle();
    QVERIFY(handle != 0);
    QVERIFY(PostMessage(handle, WM_USER + 5, 7, -3));
    QVERIFY(PostMessage(handle, WM_USER + 6, 0, 0));
    QVERIFY(form->received.isEmpty());  // posted, not sent
    QCoreApplication::processEvents();
    QCOMPARE(form->received.size(), 2);
    QCOMPARE(form->received[0].Msg, WM_USER + 5);
    QCOMPARE(form->received[0].WParam, WPARAM(7));
    QCOMPARE(form->received[0].LParam, LPARAM(-3));
    QCOMPARE(form->received[1].Msg, WM_USER + 6);

    // Messages queued for a window that goes are dropped with it.
    QVERIFY(PostMessage(handle, WM_USER + 5, 1, 0));
    delete form;
    QCoreApplication::processEvents();
    QVERIFY(!PostMessage(handle, WM_USER + 5, 1, 0));
}

void TestPlatformGui::openDialog_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("all files") << QStringLiteral("Все файлы (*.*)|*.*")
                               << QStringList{QStringLiteral("Все файлы (*.*) (*)")};
    QTest::newRow("two entries") << QStringLiteral("Text|*.txt;*.md|Any|*.*")
                                 << QStringList{QStringLiteral("Text (*.txt *.md)"), QStringLiteral("Any (*)")};
}

void TestPlatformGui::openDialog()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    TForm owner;
    TOpenDialog dialog(&owner);
    dialog.Filter = filter;

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("каталог")));
    // A name typed for a file that does not exist is an answer too.
    const QString chosen = dir.filePath(QStringLiteral("каталог/файл.bin"));
    QStringList answers{chosen, QString()};
    struct SetUp {
        QStringList nameFilters;
        QFileDialog::FileMode fileMode;
        QFileDialog::AcceptMode acceptMode;
        bool nonNative;
        bool hiddenPatterns;
        QWidget* parent;
        QString offered;
    };
    QList<SetUp> seen;
    TOpenDialog::SetAnswerHook([&](QFileDialog& d) -> std::optional<QString> {
        seen.append({d.nameFilters(), d.fileMode(), d.acceptMode(), d.testOption(QFileDialog::DontUseNativeDialog),
                     d.testOption(QFileDialog::HideNameFilterDetails), d.parentWidget(), d.selectedFiles().value(0)});
        const QString answer = answers.takeFirst();
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    });

    QVERIFY(dialog.Execute());
    // File names travel as file-system bytes.
    QCOMPARE(QByteArray::fromStdString(dialog.FileName), QFile::encodeName(chosen));
    // Cancelled: the name stays, and was offered again.
    QVERIFY(!dialog.Execute());
    QCOMPARE(QByteArray::fromStdString(dialog.FileName), QFile::encodeName(chosen));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].offered, chosen);
    for (const SetUp& setUp : seen) {
        QCOMPARE(setUp.nameFilters, nameFilters);
        QCOMPARE(setUp.fileMode, QFileDialog::AnyFile);  // the named file need not exist
        QCOMPARE(setUp.acceptMode, QFileDialog::AcceptOpen);
        QVERIFY(setUp.nonNative);
        QVERIFY(setUp.hiddenPatterns);
        QCOMPARE(setUp.parent, &owner);
    }
    TOpenDialog::SetAnswerHook(nullptr);
}

void TestPlatformGui::selectionReports()
{
    TForm form;
    form.SetClientSize(300, 400);
    TListView list(&form);
    list.setGeometry(0, 0, 300, 400);
    for (int i = 0; i < 8; ++i)
        list.AddItem(QStringLiteral("entry %1").arg(i), i);
    QList<QPair<int, bool>> reports;
    list.OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        reports.append({list.indexOfTopLevelItem(item), selected});
        if (!selected)
            list.SetItemFocused(nullptr);  // as the main window's handler does
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.Item(2)).center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.Item(5)).center());
    const QList<QPair<int, bool>> expected{{2, true}, {2, false}, {5, true}};
    QCOMPARE(reports, expected);
    QCOMPARE(list.ItemIndex(), 5);
    // The entry clicked last holds the focus although the handler cleared it.
    QCOMPARE(list.ItemFocused(), list.Item(5));
    // Hovering another entry selects nothing.
    QTest::mouseMove(list.viewport(), list.visualItemRect(list.Item(6)).center());
    QTRY_COMPARE(list.HotItem(), list.Item(6));
    QCOMPARE(list.ItemIndex(), 5);
    QCOMPARE(reports.size(), 3);
}

void TestPlatformGui::selectionDrawnOnlyWhileFocused()
{
    TForm form;
    form.SetClientSize(300, 200);
    TListView list(&form);
    list.setGeometry(0, 0, 300, 160);
    list.SetColor(QColor(231, 231, 241));
    for (int i = 0; i < 3; ++i)
        list.AddItem(QStringLiteral("entry %1").arg(i), i);
    QLineEdit other(&form);
    other.setGeometry(0, 170, 300, 25);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    list.SetItemIndex(1);
    const QRect row = list.visualItemRect(list.Item(1));
    const QPoint probe(row.right() - 5, row.center().y());  // right of the text
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);

    list.setFocus();
    QTRY_VERIFY(list.hasFocus());
    const QColor drawn = list.viewport()->grab().toImage().pixelColor(probe);
    QVERIFY2(std::abs(drawn.red() - highlight.red()) + std::abs(drawn.green() - highlight.green())
                     + std::abs(drawn.blue() - highlight.blue()) < 12,
             qPrintable(drawn.name()));

    other.setFocus();
    QTRY_VERIFY(!list.hasFocus());
    QCOMPARE(list.ItemIndex(), 1);  // still selected, only not drawn
    QCOMPARE(list.viewport()->grab().toImage().pixelColor(probe), QColor(231, 231, 241));
}

void TestPlatformGui::labelHint()
{
    QWidget window;
    auto* labelOwned = new TLabel(&window);
    TLabel& label = *labelOwned;
    label.SetHint(QStringLiteral("подсказка"));
    QVERIFY(label.toolTip().isEmpty());  // hints are off until asked for
    label.SetShowHint(true);
    QCOMPARE(label.toolTip(), QStringLiteral("подсказка"));
    label.SetHint(QString());
    QVERIFY(label.toolTip().isEmpty());
    label.SetHint(QStringLiteral("снова"));
    label.SetShowHint(false);
    QVERIFY(label.toolTip().isEmpty());
    QCOMPARE(label.Hint(), QStringLiteral("снова"));

    label.SetCursor(crHandPoint);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    label.SetCursor(crDefault);
    QVERIFY(!label.testAttribute(Qt::WA_SetCursor));
}

void TestPlatformGui::processMessagesServesWorkers()
{
    SyncThread thread;
    thread.Resume();
    // The worker waits in Synchronize until the main thread handles events.
    QTest::qSleep(50);
    QVERIFY(!thread.ran);
    for (int i = 0; i < 200 && !thread.ran; ++i) {
        Application->ProcessMessages();
        QTest::qSleep(5);
    }
    QVERIFY(thread.ran);
    thread.WaitFor();
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPlatformGui test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platformgui.moc"
