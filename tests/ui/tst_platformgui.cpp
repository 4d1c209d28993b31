// The widget half of the platform layer on its own: close actions and modal
// show of forms, posted messages, the open dialog's set-up and answers, the
// list's selection reports and focus-dependent drawing, label hints, and
// ProcessMessages serving worker requests.

#include "Application.h"
#include "Clipboard.h"
#include "Form.h"
#include "HeaderPin.h"
#include "Label.h"
#include "ListView.h"
#include "OpenDialog.h"
#include "SpeedButton.h"
#include "QtNative.h"
#include "Thread.h"
#include "UiTestSupport.h"

#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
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
    void listCopiesNothing_data();
    void listCopiesNothing();
    void labelHint();
    void processMessagesServesWorkers();
    void openDialogFitsItsColumns_data();
    void openDialogFitsItsColumns();
    void keyPreview_data();
    void keyPreview();
    void headerPinMargin_data();
    void headerPinMargin();

    void formDrop_data();
    void formDrop();
    void formDropAskedAgainAtTheDrop();
    void formDropRefusedBehindAModalWindow();
};

void TestPlatformGui::initTestCase()
{
    Application->Title = "Test title";
    TApplication::SetErrorBoxHook([this](const std::string& caption, const std::string& text) {
        m_errorBoxes.append({QText(caption), QText(text)});
    });
}

void TestPlatformGui::cleanupTestCase()
{
    TApplication::SetErrorBoxHook(nullptr);
    SetOpenDialogAnswerHook(nullptr);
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

    auto* form = new TForm;
    QPointer<QWidget> window = QtNative(form);  // goes with the form
    form->SetBorder(TFormBorderStyle::bsSingle, {});
    form->SetClientSize(200, 100);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    int calls = 0;
    form->OnClose = [&](TObject* sender, TCloseAction& a) {
        ++calls;
        QCOMPARE(sender, static_cast<TObject*>(form));
        QCOMPARE(a, TCloseAction::caHide);  // what closing does unless the handler says otherwise
        a = action;
    };
    QCOMPARE(window->close(), closeResult);
    QCOMPARE(calls, 1);
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!window.isNull(), alive);
    if (window) {
        QCOMPARE(window->isVisible(), visible);
        QCOMPARE(form->Visible(), visible);
        QCOMPARE(window->isMinimized(), action == TCloseAction::caMinimize);
        delete form;
        QVERIFY(window.isNull());
    }
}

void TestPlatformGui::failingCloseHandlerKeepsWindow()
{
    TForm form;
    form.Show();
    form.OnClose = [](TObject*, TCloseAction&) { throw std::runtime_error("cannot close now"); };
    QVERIFY(!QtNative(&form)->close());
    QVERIFY(form.Visible());
    QCOMPARE(m_errorBoxes.size(), 1);
    QCOMPARE(m_errorBoxes.first(), qMakePair(QStringLiteral("Test title"), QStringLiteral("cannot close now")));
}

void TestPlatformGui::showModal()
{
    TForm owner;
    owner.Show();
    auto* dialog = new TForm(&owner);
    QPointer<QWidget> window = QtNative(dialog);  // goes with the form
    QCOMPARE(owner.ComponentCount(), 1);
    dialog->OnClose = [](TObject*, TCloseAction& a) { a = TCloseAction::caFree; };
    QTimer::singleShot(50, window, [&] {
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        dialog->Close();
    });
    QCOMPARE(dialog->ShowModal(), mrCancel);
    // Freed once the loop handles the release that closing posted.
    QVERIFY(!window.isNull());
    QCOMPARE(owner.ComponentCount(), 1);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(owner.ComponentCount(), 0);

    TForm second(&owner);
    QTimer::singleShot(20, QtNative(&second), [&] {
        second.ModalResult = mrOk;
        second.Close();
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
    QTest::addColumn<std::string>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("all files") << std::string("Все файлы (*.*)|*.*")
                               << QStringList{QStringLiteral("Все файлы (*.*) (*)")};
    QTest::newRow("two entries") << std::string("Text|*.txt;*.md|Any|*.*")
                                 << QStringList{QStringLiteral("Text (*.txt *.md)"), QStringLiteral("Any (*)")};
}

void TestPlatformGui::openDialog()
{
    QFETCH(std::string, filter);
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
    SetOpenDialogAnswerHook([&](QFileDialog& d) -> std::optional<QString> {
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
        QVERIFY(!setUp.nonNative);  // the desktop's own dialog where there is one
        QVERIFY(setUp.hiddenPatterns);
        QCOMPARE(setUp.parent, QtNative(&owner));
    }
    SetOpenDialogAnswerHook(nullptr);
}

void TestPlatformGui::selectionReports()
{
    TForm form;
    form.SetClientSize(300, 400);
    TListView list(&form);
    list.SetBounds(0, 0, 300, 400);
    for (int i = 0; i < 8; ++i)
        list.AddItem("entry " + std::to_string(i), i);
    QList<QPair<int, bool>> reports;
    list.OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        reports.append({QtNative(&list)->indexOfTopLevelItem(QtNative(item)), selected});
        if (!selected)
            list.SetItemFocused(nullptr);  // as the main window's handler does
    };
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(&form)));
    QTreeWidget* tree = QtNative(&list);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(QtNative(list.Item(2))).center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(QtNative(list.Item(5))).center());
    const QList<QPair<int, bool>> expected{{2, true}, {2, false}, {5, true}};
    QCOMPARE(reports, expected);
    QCOMPARE(list.ItemIndex(), 5);
    // The entry clicked last holds the focus although the handler cleared it.
    QCOMPARE(list.ItemFocused(), list.Item(5));
    // Hovering another entry selects nothing.
    QTest::mouseMove(tree->viewport(), tree->visualItemRect(QtNative(list.Item(6))).center());
    QTRY_COMPARE(list.HotItem(), list.Item(6));
    QCOMPARE(list.ItemIndex(), 5);
    QCOMPARE(reports.size(), 3);
}

void TestPlatformGui::listCopiesNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier);
}

// The list never writes the clipboard by itself, whatever the toolkit's own
// copy keys: only a program's own copy may replace what the user keeps there.
void TestPlatformGui::listCopiesNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TForm form;
    form.SetClientSize(300, 200);
    TListView list(&form);
    list.SetBounds(0, 0, 300, 200);
    for (int i = 0; i < 3; ++i)
        list.AddItem("entry " + std::to_string(i), i);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(&form)));
    list.SetFocus();
    list.SetItemIndex(1);
    QTreeWidget* tree = QtNative(&list);
    QTRY_VERIFY(tree->hasFocus());
    Clipboard().SetAsText("kept");
    QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QString::fromStdString(Clipboard().AsText()), QStringLiteral("kept"));
    // The list still takes its own keys.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(list.ItemIndex(), 2);
}

void TestPlatformGui::selectionDrawnOnlyWhileFocused()
{
    TForm form;
    form.SetClientSize(300, 200);
    TListView list(&form);
    list.SetBounds(0, 0, 300, 160);
    list.SetColor(TColor(231, 231, 241));
    for (int i = 0; i < 3; ++i)
        list.AddItem("entry " + std::to_string(i), i);
    QTreeWidget* tree = QtNative(&list);
    QLineEdit other(QtNative(&form));
    other.setGeometry(0, 170, 300, 25);
    form.Show();
    QWidget* window = QtNative(&form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    list.SetItemIndex(1);
    const QRect row = tree->visualItemRect(QtNative(list.Item(1)));
    const QPoint probe(row.right() - 5, row.center().y());  // right of the text
    const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);

    list.SetFocus();
    QTRY_VERIFY(tree->hasFocus());
    const QColor drawn = tree->viewport()->grab().toImage().pixelColor(probe);
    QVERIFY2(std::abs(drawn.red() - highlight.red()) + std::abs(drawn.green() - highlight.green())
                     + std::abs(drawn.blue() - highlight.blue()) < 12,
             qPrintable(drawn.name()));

    other.setFocus();
    QTRY_VERIFY(!tree->hasFocus());
    QCOMPARE(list.ItemIndex(), 1);  // still selected, only not drawn
    QCOMPARE(tree->viewport()->grab().toImage().pixelColor(probe), QColor(231, 231, 241));
}

void TestPlatformGui::labelHint()
{
    TForm window;
    auto* labelOwned = new TLabel(&window);
    TLabel& label = *labelOwned;
    QtGraphicWidget* shown = QtNative(&label);
    label.SetHint("подсказка");
    QVERIFY(shown->toolTip().isEmpty());  // hints are off until asked for
    label.SetShowHint(true);
    QCOMPARE(shown->toolTip(), QStringLiteral("подсказка"));
    label.SetHint("");
    QVERIFY(shown->toolTip().isEmpty());
    label.SetHint("снова");
    label.SetShowHint(false);
    QVERIFY(shown->toolTip().isEmpty());
    QCOMPARE(label.Hint(), std::string("снова"));

    label.SetCursor(crHandPoint);
    QCOMPARE(shown->cursor().shape(), Qt::PointingHandCursor);
    label.SetCursor(crDefault);
    QVERIFY(!shown->testAttribute(Qt::WA_SetCursor));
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

namespace {

struct DropAnswers {
    QList<bool> accepted;  // enter, move, drop
    QList<Qt::DropAction> actions;
};

// Enter, move and drop as the window receives them from Qt's drag handling.
DropAnswers dragOnto(QWidget* window, const QMimeData& data, Qt::DropActions offered)
{
    DropAnswers answers;
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    for (QDropEvent* event : {static_cast<QDropEvent*>(&enter), static_cast<QDropEvent*>(&move), &drop}) {
        QCoreApplication::sendEvent(window, event);
        answers.accepted.append(event->isAccepted());
        answers.actions.append(event->isAccepted() ? event->dropAction() : Qt::IgnoreAction);
    }
    return answers;
}

QStringList qtPaths(const std::vector<std::string>& paths)
{
    QStringList list;
    for (const std::string& path : paths)
        list.append(QFile::decodeName(QByteArray::fromStdString(path)));
    return list;
}

}  // namespace

void TestPlatformGui::formDrop_data()
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/папка/файл ✓.bin"));
    const QUrl second = QUrl::fromLocalFile(QStringLiteral("/tmp/b.bin"));
    const QUrl web(QStringLiteral("https://www.rfc-editor.org/rfc/rfc1321"));
    const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("formTakes");  // OnDragFiles's answer
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::DropAction>("action");  // answered to enter, move and drop
    QTest::addColumn<int>("asked");              // times OnDragFiles was asked
    QTest::newRow("one file taken") << QList<QUrl>{file} << true << any << Qt::CopyAction << 3;
    // Qt hands the move and the drop only to a window that took the drag.
    QTest::newRow("one file refused") << QList<QUrl>{file} << false << any << Qt::IgnoreAction << 1;
    // Which lists to take is the form's choice.
    QTest::newRow("two files taken") << QList<QUrl>{file, second} << true << any << Qt::CopyAction << 3;
    QTest::newRow("a web address") << QList<QUrl>{web} << true << any << Qt::IgnoreAction << 0;
    QTest::newRow("a file and a web address") << QList<QUrl>{file, web} << true << any << Qt::IgnoreAction << 0;
    QTest::newRow("no address at all") << QList<QUrl>{} << true << any << Qt::IgnoreAction << 0;
    QTest::newRow("offered as a link") << QList<QUrl>{file} << true << Qt::DropActions(Qt::LinkAction)
                                       << Qt::LinkAction << 3;
    QTest::newRow("offered only to move") << QList<QUrl>{file} << true << Qt::DropActions(Qt::MoveAction)
                                          << Qt::IgnoreAction << 0;
}

void TestPlatformGui::formDrop()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, formTakes);
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::DropAction, action);
    QFETCH(int, asked);

    RecordingForm form;
    QList<QStringList> askedWith;
    QList<QStringList> dropped;
    form.OnDragFiles = [&](TObject* sender, const std::vector<std::string>& paths) {
        [&] { QCOMPARE(sender, static_cast<TObject*>(&form)); }();
        askedWith.append(qtPaths(paths));
        return formTakes;
    };
    form.OnDropFiles = [&](TObject*, const std::vector<std::string>& paths) { dropped.append(qtPaths(paths)); };
    QWidget* window = QtNative(&form);
    QVERIFY(!form.AcceptFiles());
    QVERIFY(!window->acceptDrops());
    form.SetAcceptFiles(true);
    QVERIFY(form.AcceptFiles());
    QVERIFY(window->acceptDrops());
    form.Show();

    QMimeData data;
    if (urls.isEmpty())
        data.setText(QStringLiteral("just text"));
    else
        data.setUrls(urls);
    const DropAnswers answers = dragOnto(window, data, offered);
    const bool taken = action != Qt::IgnoreAction;
    QCOMPARE(answers.accepted, (QList<bool>{taken, taken, taken}));
    QCOMPARE(answers.actions, (QList<Qt::DropAction>{action, action, action}));
    QCOMPARE(askedWith.size(), asked);
    QStringList local;
    for (const QUrl& url : urls)
        local.append(url.toLocalFile());
    for (const QStringList& paths : askedWith)
        QCOMPARE(paths, local);
    QCOMPARE(dropped.size(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(dropped.first(), local);

    form.SetAcceptFiles(false);
    QVERIFY(!form.AcceptFiles());
    QVERIFY(!window->acceptDrops());
    askedWith.clear();
    dragOnto(window, data, offered);
    QVERIFY(askedWith.isEmpty());
}

void TestPlatformGui::formDropAskedAgainAtTheDrop()
{
    RecordingForm form;
    int asked = 0;
    int dropped = 0;
    // Taken while the drag moves, refused when the drop comes (the file went).
    form.OnDragFiles = [&](TObject*, const std::vector<std::string>&) { return ++asked < 3; };
    form.OnDropFiles = [&](TObject*, const std::vector<std::string>&) { ++dropped; };
    form.SetAcceptFiles(true);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.bin"))});
    const DropAnswers answers = dragOnto(QtNative(&form), data, Qt::CopyAction);
    QCOMPARE(answers.accepted, (QList<bool>{true, true, false}));
    QCOMPARE(asked, 3);
    QCOMPARE(dropped, 0);
}

void TestPlatformGui::formDropRefusedBehindAModalWindow()
{
    RecordingForm form;
    int asked = 0;
    form.OnDragFiles = [&](TObject*, const std::vector<std::string>&) { return ++asked > 0; };
    form.SetAcceptFiles(true);
    form.Show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.bin"))});
    {
        QDialog modal(QtNative(&form));
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &modal);
        const DropAnswers answers = dragOnto(QtNative(&form), data, Qt::CopyAction);
        QCOMPARE(answers.accepted, (QList<bool>{false, false, false}));
        QCOMPARE(asked, 0);
    }
    const DropAnswers answers = dragOnto(QtNative(&form), data, Qt::CopyAction);
    QCOMPARE(answers.accepted, (QList<bool>{true, true, true}));
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestPlatformGui test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}


void TestPlatformGui::openDialogFitsItsColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("title");  // as Qt's Russian translation gives it
    QTest::newRow("size") << 1 << QStringLiteral("Размер");
    QTest::newRow("type") << 2 << QStringLiteral("Тип");
    QTest::newRow("date") << 3 << QStringLiteral("Дата изменения");
}

// Qt's own dialog (the offscreen platform offers no desktop dialog) opens in
// Russian, with the size, type and date columns wide enough for the header
// and for every entry of a folder of long sizes and types.
void TestPlatformGui::openDialogFitsItsColumns()
{
    QFETCH(int, column);
    QFETCH(QString, title);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const auto& [name, size] : {std::pair{"report.txt", 1810}, std::pair{"archive.tar.gz", 181'000'000},
                                     std::pair{"page.html", 12}, std::pair{"no-type", 5}}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    TForm owner;
    TOpenDialog dialog(&owner);
    dialog.Filter = "Все файлы (*.*)|*.*";
    dialog.FileName = QFile::encodeName(dir.filePath(QStringLiteral("report.txt"))).toStdString();
    bool checked = false;
    SetOpenDialogAnswerHook([&](QFileDialog& d) -> std::optional<QString> {
        d.show();
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = d.findChild<QFileSystemModel*>();
        if (!view || !model)
            return std::nullopt;
        const QModelIndex folder = model->index(dir.path());
        if (!QTest::qWaitFor([&] { return model->rowCount(folder) == 4; }, 5000))
            return std::nullopt;
        QTest::qWait(100);  // the header follows the rows' arrival
        QHeaderView* header = view->header();
        checked = d.width() >= 700 && header->height() > 0
                  && model->headerData(column, Qt::Horizontal).toString() == title
                  && header->sectionSize(column) >= header->sectionSizeHint(column)
                  && header->sectionSize(column) >= static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column)
                  && header->sectionViewportPosition(column) + header->sectionSize(column) <= view->viewport()->width();
        if (!checked)
            qWarning() << "width" << d.width() << "title" << model->headerData(column, Qt::Horizontal).toString()
                       << "section" << header->sectionSize(column) << "header wants"
                       << header->sectionSizeHint(column) << "rows want"
                       << static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column) << "ends at"
                       << header->sectionViewportPosition(column) + header->sectionSize(column) << "of"
                       << view->viewport()->width();
        d.hide();
        return std::nullopt;
    });
    QVERIFY(!dialog.Execute());
    SetOpenDialogAnswerHook(nullptr);
    QVERIFY(checked);
}

void TestPlatformGui::keyPreview_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("formTakes");
    QTest::addColumn<bool>("listTakes");
    QTest::addColumn<QStringList>("seen");  // who saw the key, in order
    const QStringList formOnly{QStringLiteral("form")};
    const QStringList formList{QStringLiteral("form"), QStringLiteral("list")};
    const QStringList listForm{QStringLiteral("list"), QStringLiteral("form")};
    const QStringList listOnly{QStringLiteral("list")};
    QTest::newRow("preview, form takes it") << true << int(Qt::Key_Escape) << true << false << formOnly;
    // Left alone by both: the form is not asked again on the key's way up.
    QTest::newRow("preview, nobody takes it") << true << int(Qt::Key_F5) << false << false << formList;
    QTest::newRow("preview, list takes it") << true << int(Qt::Key_F5) << false << true << formList;
    QTest::newRow("no preview, list leaves it") << false << int(Qt::Key_F5) << true << false << listForm;
    QTest::newRow("no preview, list takes it") << false << int(Qt::Key_F5) << true << true << listOnly;
}

void TestPlatformGui::keyPreview()
{
    QFETCH(bool, preview);
    QFETCH(int, key);
    QFETCH(bool, formTakes);
    QFETCH(bool, listTakes);
    QFETCH(QStringList, seen);
    TForm form;
    form.SetClientSize(200, 150);
    TListView list(&form);
    list.SetBounds(0, 0, 200, 150);
    list.AddItem("entry", 0);
    QStringList order;
    form.KeyPreview = preview;
    form.OnKeyDown = [&](TObject*, TKey& k, TShiftState) {
        order << QStringLiteral("form");
        if (formTakes)
            k = vkNone;
    };
    list.OnKeyDown = [&](TObject*, TKey& k, TShiftState) {
        order << QStringLiteral("list");
        if (listTakes)
            k = vkNone;
    };
    list.SetFocus();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(&form)));
    QCOMPARE(QtNative(&form)->focusWidget(), static_cast<QWidget*>(QtNative(&list)));
    QTest::keyClick(QtNative(&list), Qt::Key(key));
    QCOMPARE(order, seen);
}

void TestPlatformGui::headerPinMargin_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("358") << 358;
    QTest::newRow("200") << 200;
    QTest::newRow("120") << 120;
}

// Square, as tall as the header row, HeaderPinMargin short of its right end,
// and following the list when it changes size.
void TestPlatformGui::headerPinMargin()
{
    QFETCH(int, width);
    TForm form;
    form.SetClientSize(374, 332);
    TListView list(&form);
    list.SetBounds(8, 44, 358, 200);
    list.SetColumn("Полезные ссылки", 354);
    auto* pin = new TSpeedButton(&form);
    PinToHeaderEnd(pin, &list);
    form.Show();
    QWidget* window = QtNative(&form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    list.SetBounds(8, 44, width, 200);
    QTreeWidget* tree = QtNative(&list);
    QHeaderView* header = tree->header();
    QTRY_COMPARE(QtNative(pin)->geometry().top(), header->mapTo(window, QPoint(0, 0)).y());
    const QRect placed = QtNative(pin)->geometry();
    const int rowEnd = tree->mapTo(window, QPoint(tree->width() - tree->frameWidth(), 0)).x();
    QCOMPARE(placed.right(), rowEnd - 1 - HeaderPinMargin);
    QCOMPARE(placed.height(), header->height());
    QCOMPARE(placed.width(), placed.height());
}

#include "tst_platformgui.moc"
