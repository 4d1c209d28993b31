// The About window driven through its real widgets on the offscreen platform:
// its texts against the plain texts they were stored from, its targets caught
// by URL handlers, its background's move seen through the move seam, and its
// life from the main window's About command to its deletion.

#include "Application.h"
#include "HeaderPin.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "ListView.h"
#include "QtNative.h"
#include "SpeedButton.h"
#include "SystemMove.h"
#include "UiTestSupport.h"
#include "about.h"
#include "main.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The plain texts behind the stored ones, written out here so that the window
// is checked against what was meant, not against the decoder's own output.
const QString ProductName = QStringLiteral("Quorvel");
const QString LineA = QStringLiteral("Подсчёт контрольной суммы MD5 для любого файла.");
const QString LineB = QStringLiteral("© 2026 Talvane Team");
const QString HomePage = QStringLiteral("https://talvane.example/quorvel/");
const QString EmailTarget = QStringLiteral("mailto:feedback@talvane.example?subject=Quorvel");
const QString DonatePage = QStringLiteral("https://talvane.example/donate/");

class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// What the About window looked like while its modal show was running.
struct Sighting {
    QPointer<QWidget> window;  // goes with the form
    TComponent* owner = nullptr;
    QWidget* parent = nullptr;
    int ownerHolds = 0;  // About windows held by the owner, this one included
    bool activeModal = false;
    QString name;
    QString info;
};

// The About windows that the owner holds now.
int aboutWindowsOf(const TComponent* owner)
{
    int count = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<const TAboutForm*>(owner->Components(i)))
            ++count;
    return count;
}

}  // namespace

class TestAbout final : public QObject {
    Q_OBJECT

private:
    // A new About window, owned by the test's stand-in owner and shown.
    TAboutForm* showAbout();
    // Watches for an About window shown modally, notes what it showed, and
    // closes it with its own close button.
    void armCloser();

    UrlCatcher m_urls;
    QList<TForm*> m_moves;  // the windows handed to the system move
    std::unique_ptr<TForm> m_owner;
    std::unique_ptr<TMainForm> m_main;
    QTimer m_closer;
    QList<Sighting> m_sightings;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void components();
    void texts();
    void infoLabelShowsLineBreaks();
    void targets_data();
    void targets();
    void backgroundPress_data();
    void backgroundPress();
    void closeFrees_data();
    void closeFrees();

    void aboutButtonPlace();
    void aboutCommand_data();
    void aboutCommand();
};

TAboutForm* TestAbout::showAbout()
{
    auto* form = new TAboutForm(m_owner.get());
    form->Show();
    if (!QTest::qWaitForWindowExposed(QtNative(form)))
        return nullptr;
    return form;
}

void TestAbout::armCloser()
{
    m_sightings.clear();
    m_closer.disconnect();
    connect(&m_closer, &QTimer::timeout, this, [this] {
        auto* form = dynamic_cast<TAboutForm*>(QtControlOf(QApplication::activeModalWidget()));
        if (!form || !form->Visible())
            return;
        Sighting seen;
        seen.window = QtNative(form);
        seen.owner = form->Owner();
        seen.parent = seen.window->parentWidget();
        seen.ownerHolds = seen.owner ? aboutWindowsOf(seen.owner) : 0;
        seen.activeModal = seen.window->windowModality() == Qt::ApplicationModal;
        seen.name = QText(form->ProdNameLabel->Caption());
        seen.info = QText(form->InfoLabel->Caption());
        m_sightings.append(seen);
        QTest::mouseClick(QtNative(form->CloseBt), Qt::LeftButton);
    });
    m_closer.start(10);
}

void TestAbout::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_urls, "open");
    SetSystemMoveHook([this](TForm* window) {
        m_moves.append(window);
        return true;
    });
}

void TestAbout::init()
{
    m_urls.opened.clear();
    m_moves.clear();
    m_owner = std::make_unique<TForm>();
}

void TestAbout::cleanup()
{
    m_closer.stop();
    // Owned windows that a failed check left open go with their owners.
    m_main.reset();
    m_owner.reset();
}

void TestAbout::cleanupTestCase()
{
    SetSystemMoveHook(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestAbout::components()
{
    TAboutForm* form = showAbout();
    QVERIFY(form);
    QWidget* window = QtNative(form);

    // Named as their fields, made in the order they are declared, all on the
    // background panel.
    const QList<QPair<QObject*, QString>> fields = {
        {QtNative(form->Bevel2), QStringLiteral("Bevel2")},
        {QtNative(form->ProdNameLabel), QStringLiteral("ProdNameLabel")},
        {QtNative(form->InfoLabel), QStringLiteral("InfoLabel")},
        {QtNative(form->CloseBt), QStringLiteral("CloseBt")},
        {QtNative(form->IconImage), QStringLiteral("IconImage")},
        {QtNative(form->WebBt), QStringLiteral("WebBt")},
        {QtNative(form->DonateBt), QStringLiteral("DonateBt")},
        {QtNative(form->EmailBt), QStringLiteral("EmailBt")},
    };
    QWidget* panel = QtNative(form->BakPanel);
    QCOMPARE(panel->objectName(), QStringLiteral("BakPanel"));
    QCOMPARE(panel->parentWidget(), window);
    QCOMPARE(panel->geometry(), window->rect());
    QList<QObject*> made;
    for (QObject* child : panel->children())
        if (child->isWidgetType())
            made.append(child);
    QCOMPARE(made.size(), fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QCOMPARE(made.at(i), fields.at(i).first);
        QCOMPARE(fields.at(i).first->objectName(), fields.at(i).second);
    }

    // Every control lies wholly inside the window, and no two overlap.
    QList<QWidget*> widgets;
    for (QObject* child : made)
        widgets.append(static_cast<QWidget*>(child));
    for (QWidget* w : widgets) {
        QVERIFY2(window->rect().contains(w->geometry()), qPrintable(w->objectName()));
        for (QWidget* other : widgets)
            if (other != w)
                QVERIFY2(!w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + QLatin1Char('/') + other->objectName()));
    }
    // The texts are not cut off.
    QtGraphicWidget* info = QtNative(form->InfoLabel);
    QtGraphicWidget* name = QtNative(form->ProdNameLabel);
    QVERIFY(info->width() >= info->sizeHint().width());
    QVERIFY(info->height() >= info->sizeHint().height());
    QVERIFY(name->width() >= name->sizeHint().width());

    // The pictures were found.
    QVERIFY(!QtPicture(form->IconImage).isNull());
    for (TSpeedButton* button : {form->CloseBt, form->WebBt, form->EmailBt, form->DonateBt})
        QVERIFY2(!button->Glyph().Empty(), button->Name().c_str());

    // A dialog of its owner, without a frame, that cannot be resized.
    QCOMPARE(form->Owner(), m_owner.get());
    QCOMPARE(window->parentWidget(), QtNative(m_owner.get()));
    QCOMPARE(window->windowType(), Qt::Dialog);
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window->minimumSize(), window->maximumSize());
}

void TestAbout::texts()
{
    TAboutForm* form = showAbout();
    QVERIFY(form);

    QCOMPARE(QText(form->ProdNameLabel->Caption()), ProductName);
    QCOMPARE(QText(form->InfoLabel->Caption()), QStringLiteral("version 1.0 (build 010002)\r\n\r\n") + LineA +
                                                    QStringLiteral("\r\n") + LineB);
    QCOMPARE(QtNative(form->WebBt)->toolTip(), QStringLiteral("Visit our home page"));
    QCOMPARE(QtNative(form->EmailBt)->toolTip(), QStringLiteral("Send us your comments or suggestions"));
    QCOMPARE(QtNative(form->DonateBt)->toolTip(), QStringLiteral("Support Quorvel today!"));
}

// Each CR LF pair of the caption shows as one line break: the label looks
// exactly like one whose lines are split by plain line feeds.
void TestAbout::infoLabelShowsLineBreaks()
{
    TAboutForm* form = showAbout();
    QVERIFY(form);
    QtGraphicWidget* info = QtNative(form->InfoLabel);

    TLabel reference(form->BakPanel);
    QtGraphicWidget* drawn = QtNative(&reference);
    drawn->setFont(info->font());
    reference.SetFontColor(form->InfoLabel->FontColor());
    reference.SetAlignment(form->InfoLabel->Alignment());
    reference.SetLayout(form->InfoLabel->Layout());
    drawn->setGeometry(info->geometry());
    QString lines = QText(form->InfoLabel->Caption());
    QVERIFY(lines.contains(QStringLiteral("\r\n")));
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    reference.SetCaption(lines.toStdString());
    QCOMPARE(lines.count(QLatin1Char('\n')), 3);

    const QImage shown = info->grab().toImage();
    const QImage expected = drawn->grab().toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, expected);
    // Four lines, the second empty: taller than three lines of text.
    QVERIFY(info->sizeHint().height() >= 4 * info->fontMetrics().lineSpacing());
}

void TestAbout::targets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target");
    QTest::newRow("home page") << QStringLiteral("WebBt") << HomePage;
    QTest::newRow("e-mail") << QStringLiteral("EmailBt") << EmailTarget;
    QTest::newRow("donation page") << QStringLiteral("DonateBt") << DonatePage;
}

void TestAbout::targets()
{
    QFETCH(QString, button);
    QFETCH(QString, target);
    TAboutForm* form = showAbout();
    QVERIFY(form);
    QPointer<QWidget> window = QtNative(form);
    auto* bt = window->findChild<QtGraphicWidget*>(button);
    QVERIFY(bt);

    QTest::mouseClick(bt, Qt::LeftButton);
    QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(target)});
    // A second click asks again; the window stays as it was.
    QTest::mouseClick(bt, Qt::LeftButton);
    QCOMPARE(m_urls.opened, (QList<QUrl>{QUrl(target), QUrl(target)}));
    QVERIFY(window);
    QVERIFY(window->isVisible());
}

void TestAbout::backgroundPress_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left") << Qt::LeftButton << false << true;
    QTest::newRow("right") << Qt::RightButton << false << false;
    QTest::newRow("middle") << Qt::MiddleButton << false << false;
    // Labels let the press through to the background.
    QTest::newRow("left on the name") << Qt::LeftButton << true << true;
    QTest::newRow("right on the name") << Qt::RightButton << true << false;
}

void TestAbout::backgroundPress()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, onLabel);
    QFETCH(bool, moves);
    TAboutForm* form = showAbout();
    QVERIFY(form);

    QWidget* panel = QtNative(form->BakPanel);
    QWidget* target = panel;
    QPoint at(panel->width() / 2, panel->height() - 4);
    if (onLabel) {
        target = QtNative(form->ProdNameLabel);
        at = QPoint(4, target->height() / 2);
    } else {
        QCOMPARE(panel->childAt(at), nullptr);
    }
    QTest::mousePress(target, button, {}, at);
    QTest::mouseRelease(target, button, {}, at);

    QCOMPARE(m_moves, moves ? QList<TForm*>{form} : QList<TForm*>{});
    QVERIFY(QtNative(form)->isVisible());
    QVERIFY(m_urls.opened.isEmpty());
}

void TestAbout::closeFrees_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "button";
    QTest::newRow("close request from the desktop") << "request";
    QTest::newRow("Escape key") << "escape";
}

void TestAbout::closeFrees()
{
    QFETCH(QString, how);
    auto* form = new TAboutForm(m_owner.get());
    QPointer<QWidget> window = QtNative(form);  // goes with the form
    QCOMPARE(aboutWindowsOf(m_owner.get()), 1);
    QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));

    QTimer::singleShot(0, window, [form, window, how] {
        if (how == "button")
            QTest::mouseClick(QtNative(form->CloseBt), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();
    });
    const int result = form->ShowModal();
    QCOMPARE(result, mrCancel);

    // Hidden at once, destroyed when the deferred deletions run; the owner
    // stays.
    QTRY_VERIFY(window.isNull());
    QVERIFY(m_owner);
    QCOMPARE(aboutWindowsOf(m_owner.get()), 0);
}

void TestAbout::aboutButtonPlace()
{
    m_main = std::make_unique<TMainForm>();
    m_main->Show();
    QWidget* window = QtNative(m_main.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(m_main->AboutBt);
    QtGraphicWidget* about = QtNative(m_main->AboutBt);
    QCOMPARE(about->objectName(), QStringLiteral("AboutBt"));
    QCOMPARE(about->parentWidget(), window);
    QVERIFY(about->isVisible());
    QCOMPARE(about->toolTip(), QStringLiteral("О программе"));
    QVERIFY(!m_main->AboutBt->Glyph().Empty());
    QCOMPARE(m_main->AboutBt->ShortCut(), vkF1);
    QCOMPARE(m_main->AboutBt->ShortCutShift(), TShiftState(0));

    // The laid-out controls keep their places.
    QCOMPARE(QtNative(m_main->StartBt)->geometry(), QRect(8, 10, 80, 25));
    QCOMPARE(QtNative(m_main->MdLabel)->geometry(), QRect(93, 15, 273, 20));
    QCOMPARE(QtNative(m_main->ProdList)->geometry(), QRect(8, 44, 358, 280));

    // The button sits at the right end of the list's header row, clear of
    // the top row, on top of the list, and can be clicked there.
    const QRect button = about->geometry();
    QVERIFY(window->rect().contains(button));
    QVERIFY(!button.intersects(QtNative(m_main->StartBt)->geometry()));
    QVERIFY(!button.intersects(QtNative(m_main->MdLabel)->geometry()));
    QTreeWidget* list = QtNative(m_main->ProdList);
    QHeaderView* header = list->header();
    const QRect headerRow(header->mapTo(window, QPoint(0, 0)), header->size());
    QCOMPARE(button.top(), headerRow.top());
    QCOMPARE(button.bottom(), headerRow.bottom());
    // A margin from the header row's right end, inside the list's frame.
    const int rowEnd = list->mapTo(window, QPoint(list->width() - list->frameWidth(), 0)).x();
    QCOMPARE(button.right(), rowEnd - 1 - HeaderPinMargin);
    QCOMPARE(window->childAt(button.center()), about);
}

void TestAbout::aboutCommand_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("AboutBt") << false;
    QTest::newRow("F1") << true;
}

void TestAbout::aboutCommand()
{
    QFETCH(bool, byKey);
    m_main = std::make_unique<TMainForm>();
    m_main->Show();
    QWidget* window = QtNative(m_main.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(m_main->AboutBt);

    // Should the About window fail to close, end the run rather than hang in
    // its modal show.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { qFatal("the About window did not close"); });
    watchdog.start(20000);

    armCloser();
    for (int round = 1; round <= 2; ++round) {
        // The key reaches the window that has the focus; the desktop gives it
        // back to the main window when the About window closes, the offscreen
        // platform does not.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (byKey)
            QTest::keyClick(window, Qt::Key_F1);
        else
            QTest::mouseClick(QtNative(m_main->AboutBt), Qt::LeftButton);
        QTRY_COMPARE(m_sightings.size(), round);

        const Sighting& seen = m_sightings.last();
        QCOMPARE(seen.owner, static_cast<TComponent*>(m_main.get()));
        QCOMPARE(seen.parent, window);
        QCOMPARE(seen.ownerHolds, 1);
        QVERIFY(seen.activeModal);
        QCOMPARE(seen.name, ProductName);
        QCOMPARE(seen.info, QStringLiteral("version 1.0 (build 010002)\r\n\r\n") + LineA +
                                QStringLiteral("\r\n") + LineB);
        // Gone once closed; the main window is the modal-free top again.
        QTRY_VERIFY(seen.window.isNull());
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(aboutWindowsOf(m_main.get()), 0);
    }
    // The second showing was a window of its own: the first was already gone
    // when it was made.
    QCOMPARE(m_sightings.size(), 2);
    QVERIFY(window->isVisible());
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestAbout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
