// What the Qt widgets behind the layer do beyond the contract every toolkit
// keeps (tests/ui/contract): the open dialog's set-up, answers and columns,
// the list's focus-dependent drawing and its copy keys, label hints, and
// ProcessMessages serving worker requests.

#include "Application.h"
#include "Clipboard.h"
#include "Form.h"
#include "Label.h"
#include "ListView.h"
#include "OpenDialog.h"
#include "SpeedButton.h"
#include "QtNative.h"
#include "Thread.h"
#include "UiTestSupport.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace {

// A worker whose whole job is one Synchronize call: ran turns true only once the requested lambda
// has been run, so the flag tells the test whether worker requests are being served.
class SyncThread final : public TThread {
public:
    // Polled by the test while the worker is alive, hence atomic: the read is well defined
    // whichever thread runs the lambda.
    std::atomic<bool> ran{false};

protected:
    void Execute() override
    {
        Synchronize([this] { ran = true; });
    }
};

}  // namespace

// Qt Test calls the private slots: initTestCase once first, init before every test function and
// data row, cleanupTestCase once at the end. A slot ending in _data supplies the rows that the
// slot of the same name fetches with QFETCH.
class TestPlatformGui final : public QObject {
    Q_OBJECT

    QList<QPair<QString, QString>> m_errorBoxes;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_errorBoxes.clear(); }

    void openDialog_data();
    void openDialog();
    void selectionDrawnOnlyWhileFocused();
    void listCopiesNothing_data();
    void listCopiesNothing();
    void labelHint();
    void processMessagesServesWorkers();
    void openDialogFitsItsColumns_data();
    void openDialogFitsItsColumns();

};

void TestPlatformGui::initTestCase()
{
    Application->Title = "Test title";
    // The hook captures this, so it must not outlive the test object; cleanupTestCase takes it
    // away.
    TApplication::SetErrorBoxHook([this](const std::string& caption, const std::string& text) {
        m_errorBoxes.append({QText(caption), QText(text)});
    });
}

void TestPlatformGui::cleanupTestCase()
{
    TApplication::SetErrorBoxHook(nullptr);
    // A failed check returns from its test at once and skips the reset at that test's end, so the
    // answer hook, which refers to the test's locals, is cleared here too.
    SetOpenDialogAnswerHook(nullptr);
}

void TestPlatformGui::openDialog_data()
{
    QTest::addColumn<std::string>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    // The bar separates label from pattern. The label keeps its own brackets and the pattern *.*
    // comes out as *, which gives two bracketed parts.
    QTest::newRow("all files") << std::string("Все файлы (*.*)|*.*")
                               << QStringList{QStringLiteral("Все файлы (*.*) (*)")};
    // Four parts make two entries, and the semicolon between patterns becomes a space: *.txt;*.md
    // turns into (*.txt *.md).
    QTest::newRow("two entries") << std::string("Text|*.txt;*.md|Any|*.*")
                                 << QStringList{QStringLiteral("Text (*.txt *.md)"), QStringLiteral("Any (*)")};
}

// Runs the same dialog twice, accepted and then cancelled. The hook stands in for the user and
// records how each QFileDialog was set up; the records are compared afterwards, because the
// QCOMPARE macros return without a value and cannot be used in a lambda that has a result.
void TestPlatformGui::openDialog()
{
    QFETCH(std::string, filter);
    QFETCH(QStringList, nameFilters);
    TForm owner;
    TOpenDialog dialog(&owner);
    dialog.Filter = filter;

    QTemporaryDir dir;
    // Only the folder is created, never the file in it. The Cyrillic names make the conversion
    // between QString and file-system bytes matter.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("каталог")));
    // A name typed for a file that does not exist is an answer too.
    const QString chosen = dir.filePath(QStringLiteral("каталог/файл.bin"));
    // One answer for each Execute, in order; the empty one stands for Cancel. takeFirst needs a
    // non-empty list, so another Execute needs another entry here.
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
    // Shows that both runs reached the hook, and must come before seen[1] is read.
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

void TestPlatformGui::listCopiesNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
    // Qt counts this among its standard copy shortcuts on some platforms, beside Ctrl+C.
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
    // Set after row 1 is selected, so a copy by the list would have an entry to put in place of
    // this text.
    Clipboard().SetAsText("kept");
    QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QString::fromStdString(Clipboard().AsText()), QStringLiteral("kept"));
    // The list still takes its own keys.
    QTest::keyClick(tree, Qt::Key_Down);
    // Down moves from row 1 to row 2, the last of three. This also proves that key clicks reach
    // the tree, so the unchanged clipboard above is not the result of lost keys.
    QCOMPARE(list.ItemIndex(), 2);
}

// Compares one pixel of the selected row: near the highlight colour while the tree has the focus,
// exactly the list's own colour once another widget has it.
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
    // Somewhere else for the focus to go, below the list, which ends at y 160. Being a local child
    // of the form's widget, it must be declared after the form so that it is destroyed first.
    QLineEdit other(QtNative(&form));
    other.setGeometry(0, 170, 300, 25);
    form.Show();
    QWidget* window = QtNative(&form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // A widget has the focus only in an active window, so hasFocus below could not become true
    // without this.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    list.SetItemIndex(1);
    // In viewport coordinates, which is why the viewport and not the whole tree is grabbed below.
    const QRect row = tree->visualItemRect(QtNative(&list)->topLevelItem(1));
    const QPoint probe(row.right() - 5, row.center().y());  // right of the text
    const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);

    list.SetFocus();
    QTRY_VERIFY(tree->hasFocus());
    const QColor drawn = tree->viewport()->grab().toImage().pixelColor(probe);
    // The differences of the three channels are added up: 3 off in each makes 9 and passes, 4 off
    // in each makes 12 and fails.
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
    // Turning hints off empties only the widget's tooltip; the label keeps its text, as the Hint
    // check below shows.
    label.SetShowHint(false);
    QVERIFY(shown->toolTip().isEmpty());
    QCOMPARE(label.Hint(), std::string("снова"));

    label.SetCursor(crHandPoint);
    QCOMPARE(shown->cursor().shape(), Qt::PointingHandCursor);
    label.SetCursor(crDefault);
    // The default cursor means none of its own, not an arrow set explicitly: Qt clears this
    // attribute when a cursor is unset, and the widget then shows its parent's.
    QVERIFY(!shown->testAttribute(Qt::WA_SetCursor));
}

void TestPlatformGui::processMessagesServesWorkers()
{
    SyncThread thread;
    thread.Resume();
    // The worker waits in Synchronize until the main thread handles events.
    QTest::qSleep(50);
    // qSleep blocks without handling events, so the request cannot have been served yet.
    QVERIFY(!thread.ran);
    // Up to 200 turns of 5 ms, so about a second before the test gives up.
    for (int i = 0; i < 200 && !thread.ran; ++i) {
        Application->ProcessMessages();
        QTest::qSleep(5);
    }
    QVERIFY(thread.ran);
    // Reached only after the request was served, so the worker no longer needs this thread to
    // finish.
    thread.WaitFor();
}

int main(int argc, char* argv[])
{
    // Constructed before the test object and so destroyed after it; widgets need a living
    // application.
    TApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestPlatformGui test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}


// The numbers are QFileSystemModel's columns; column 0, the name, is not tested.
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
        // Sets the length without the test having to write 181 MB of data.
        QVERIFY(file.resize(size));
    }
    TForm owner;
    TOpenDialog dialog(&owner);
    dialog.Filter = "Все файлы (*.*)|*.*";
    dialog.FileName = QFile::encodeName(dir.filePath(QStringLiteral("report.txt"))).toStdString();
    // Stays false when the hook gives up early, on a missing view or a folder that never fills, so
    // those cases fail at the end too.
    bool checked = false;
    SetOpenDialogAnswerHook([&](QFileDialog& d) -> std::optional<QString> {
        // The columns get their real sizes only in a visible dialog, so the hook shows it and
        // hides it again after measuring.
        d.show();
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = d.findChild<QFileSystemModel*>();
        if (!view || !model)
            return std::nullopt;
        const QModelIndex folder = model->index(dir.path());
        // The model reads folders in the background, so its rows are awaited: four, one for each
        // file created above.
        if (!QTest::qWaitFor([&] { return model->rowCount(folder) == 4; }, 5000))
            return std::nullopt;
        QTest::qWait(100);  // the header follows the rows' arrival
        QHeaderView* header = view->header();
        // Each column must fit its header and its widest row, and end inside the viewport: one
        // starting at 400 and 120 wide needs at least 520. The cast is there because
        // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView; the call is
        // virtual, so the tree's own version still runs.
        checked = d.width() >= 700 && header->height() > 0
                  && model->headerData(column, Qt::Horizontal).toString() == title
                  && header->sectionSize(column) >= header->sectionSizeHint(column)
                  && header->sectionSize(column) >= static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column)
                  && header->sectionViewportPosition(column) + header->sectionSize(column) <= view->viewport()->width();
        // A single flag does not say which condition failed, so every measure is printed.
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
    // The hook gives no answer on any path, which counts as Cancel.
    QVERIFY(!dialog.Execute());
    SetOpenDialogAnswerHook(nullptr);
    QVERIFY(checked);
}

#include "tst_platformgui.moc"
