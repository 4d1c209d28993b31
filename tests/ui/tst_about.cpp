// The About window driven through its real widgets on the offscreen platform:
// its texts against the plain texts they were stored from, its targets caught
// by URL handlers, its background's move seen through the move seam, and its
// life from the main window's About command to its deletion.

#include "Application.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "ListView.h"
#include "SpeedButton.h"
#include "SystemMove.h"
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
    QPointer<TAboutForm> form;
    QWidget* parent = nullptr;
    int ownerHolds = 0;  // About windows held by the parent, this one included
    bool activeModal = false;
    QString name;
    QString info;
};

// The About windows that the owner holds now. The window classes carry no
// meta-object of their own, so findChildren cannot tell them apart.
int aboutWindowsOf(const QObject* owner)
{
    int count = 0;
    for (const QObject* child : owner->children())
        if (dynamic_cast<const TAboutForm*>(child))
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
    QList<QWidget*> m_moves;  // the windows handed to the system move
    std::unique_ptr<QWidget> m_owner;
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
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return nullptr;
    return form;
}

void TestAbout::armCloser()
{
    m_sightings.clear();
    m_closer.disconnect();
    connect(&m_closer, &QTimer::timeout, this, [this] {
        auto* form = dynamic_cast<TAboutForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        Sighting seen;
        seen.form = form;
        seen.parent = form->parentWidget();
        seen.ownerHolds = seen.parent ? aboutWindowsOf(seen.parent) : 0;
        seen.activeModal = form->windowModality() == Qt::ApplicationModal;
        seen.name = form->ProdNameLabel->Caption();
        seen.info = form->InfoLabel->Caption();
        m_sightings.append(seen);
        QTest::mouseClick(form->CloseBt, Qt::LeftButton);
    });
    m_closer.start(10);
}

void TestAbout::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_urls, "open");
    SetSystemMoveHook([this](QWidget* window) {
        m_moves.append(window);
        return true;
    });
}

void TestAbout::init()
{
    m_urls.opened.clear();
    m_moves.clear();
    m_owner = std::make_unique<QWidget>();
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
    QPointer<TAboutForm> form = showAbout();
    QVERIFY(form);

    // Named as their fields, made in the order they are declared, all on the
    // background panel.
    const QList<QPair<QObject*, QString>> fields = {
        {form->Bevel2, QStringLiteral("Bevel2")},
        {form->ProdNameLabel, QStringLiteral("ProdNameLabel")},
        {form->InfoLabel, QStringLiteral("InfoLabel")},
        {form->CloseBt, QStringLiteral("CloseBt")},
        {form->IconImage, QStringLiteral("IconImage")},
        {form->WebBt, QStringLiteral("WebBt")},
        {form->DonateBt, QStringLiteral("DonateBt")},
        {form->EmailBt, QStringLiteral("EmailBt")},
    };
    QCOMPARE(form->BakPanel->objectName(), QStringLiteral("BakPanel"));
    QCOMPARE(form->BakPanel->parentWidget(), form.data());
    QCOMPARE(form->BakPanel->geometry(), form->rect());
    QList<QObject*> made;
    for (QObject* child : form->BakPanel->children())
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
        QVERIFY2(form->rect().contains(w->geometry()), qPrintable(w->objectName()));
        for (QWidget* other : widgets)
            if (other != w)
                QVERIFY2(!w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + QLatin1Char('/') + other->objectName()));
    }
    // The texts are not cut off.
    QVERIFY(form->InfoLabel->width() >= form->InfoLabel->sizeHint().width());
    QVERIFY(form->InfoLabel->height() >= form->InfoLabel->sizeHint().height());
    QVERIFY(form->ProdNameLabel->width() >= form->ProdNameLabel->sizeHint().width());

    // The pictures were found.
    QVERIFY(!form->IconImage->Picture().isNull());
    for (TSpeedButton* button : {form->CloseBt, form->WebBt, form->EmailBt, form->DonateBt})
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));

    // A dialog of its owner, without a frame, that cannot be resized.
    QCOMPARE(form->parentWidget(), m_owner.get());
    QCOMPARE(form->windowType(), Qt::Dialog);
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->minimumSize(), form->maximumSize());
}

void TestAbout::texts()
{
    QPointer<TAboutForm> form = showAbout();
    QVERIFY(form);

    QCOMPARE(form->ProdNameLabel->Caption(), ProductName);
    QCOMPARE(form->InfoLabel->Caption(), QStringLiteral("version 1.0 (build 010002)\r\n\r\n") + LineA +
                                             QStringLiteral("\r\n") + LineB);
    QCOMPARE(form->WebBt->toolTip(), QStringLiteral("Visit our home page"));
    QCOMPARE(form->EmailBt->toolTip(), QStringLiteral("Send us your comments or suggestions"));
    QCOMPARE(form->DonateBt->toolTip(), QStringLiteral("Support Quorvel today!"));
}

// Each CR LF pair of the caption shows as one line break: the label looks
// exactly like one whose lines are split by plain line feeds.
void TestAbout::infoLabelShowsLineBreaks()
{
    QPointer<TAboutForm> form = showAbout();
    QVERIFY(form);

    TLabel reference(form->BakPanel);
    reference.setFont(form->InfoLabel->font());
    reference.setPalette(form->InfoLabel->palette());
    reference.setAlignment(form->InfoLabel->alignment());
    reference.setGeometry(form->InfoLabel->geometry());
    QString lines = form->InfoLabel->Caption();
    QVERIFY(lines.contains(QStringLiteral("\r\n")));
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    reference.SetCaption(lines);
    QCOMPARE(lines.count(QLatin1Char('\n')), 3);

    const QImage shown = form->InfoLabel->grab().toImage();
    const QImage expected = reference.grab().toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, expected);
    // Four lines, the second empty: taller than three lines of text.
    QVERIFY(form->InfoLabel->sizeHint().height() >= 4 * form->InfoLabel->fontMetrics().lineSpacing());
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
    QPointer<TAboutForm> form = showAbout();
    QVERIFY(form);
    auto* bt = form->findChild<TSpeedButton*>(button);
    QVERIFY(bt);

    QTest::mouseClick(bt, Qt::LeftButton);
    QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(target)});
    // A second click asks again; the window stays as it was.
    QTest::mouseClick(bt, Qt::LeftButton);
    QCOMPARE(m_urls.opened, (QList<QUrl>{QUrl(target), QUrl(target)}));
    QVERIFY(form);
    QVERIFY(form->isVisible());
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
    QPointer<TAboutForm> form = showAbout();
    QVERIFY(form);

    QWidget* target = form->BakPanel;
    QPoint at(form->BakPanel->width() / 2, form->BakPanel->height() - 4);
    if (onLabel) {
        target = form->ProdNameLabel;
        at = QPoint(4, form->ProdNameLabel->height() / 2);
    } else {
        QCOMPARE(form->BakPanel->childAt(at), nullptr);
    }
    QTest::mousePress(target, button, {}, at);
    QTest::mouseRelease(target, button, {}, at);

    QCOMPARE(m_moves, moves ? QList<QWidget*>{form.data()} : QList<QWidget*>{});
    QVERIFY(form->isVisible());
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
    QPointer<TAboutForm> form = new TAboutForm(m_owner.get());
    QCOMPARE(aboutWindowsOf(m_owner.get()), 1);
    QVERIFY(!form->testAttribute(Qt::WA_DeleteOnClose));

    QTimer::singleShot(0, form, [form, how] {
        if (how == "button")
            QTest::mouseClick(form->CloseBt, Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(form, Qt::Key_Escape);
        else
            form->close();
    });
    const int result = form->ShowModal();
    QCOMPARE(result, mrCancel);

    // Hidden at once, destroyed when the deferred deletions run; the owner
    // stays.
    QTRY_VERIFY(form.isNull());
    QVERIFY(m_owner);
    QCOMPARE(aboutWindowsOf(m_owner.get()), 0);
}

void TestAbout::aboutButtonPlace()
{
    m_main = std::make_unique<TMainForm>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    TSpeedButton* about = m_main->AboutBt;
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("AboutBt"));
    QCOMPARE(about->parentWidget(), m_main.get());
    QVERIFY(about->isVisible());
    QCOMPARE(about->toolTip(), QStringLiteral("О программе"));
    QVERIFY(!about->icon().isNull());
    QCOMPARE(about->shortcut(), QKeySequence(Qt::Key_F1));

    // The laid-out controls keep their places.
    QCOMPARE(m_main->StartBt->geometry(), QRect(8, 10, 80, 25));
    QCOMPARE(m_main->MdLabel->geometry(), QRect(93, 15, 273, 20));
    QCOMPARE(m_main->ProdList->geometry(), QRect(8, 44, 358, 280));

    // The button sits at the right end of the list's header row, clear of
    // the top row, on top of the list, and can be clicked there.
    const QRect button = about->geometry();
    QVERIFY(m_main->rect().contains(button));
    QVERIFY(!button.intersects(m_main->StartBt->geometry()));
    QVERIFY(!button.intersects(m_main->MdLabel->geometry()));
    QHeaderView* header = m_main->ProdList->header();
    const QRect headerRow(header->mapTo(m_main.get(), QPoint(0, 0)), header->size());
    QCOMPARE(button.top(), headerRow.top());
    QCOMPARE(button.bottom(), headerRow.bottom());
    QVERIFY(button.right() < m_main->ProdList->geometry().right());
    QVERIFY(button.right() >= m_main->ProdList->geometry().right() - 4);
    QCOMPARE(m_main->childAt(button.center()), about);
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
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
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
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        if (byKey)
            QTest::keyClick(m_main.get(), Qt::Key_F1);
        else
            QTest::mouseClick(m_main->AboutBt, Qt::LeftButton);
        QTRY_COMPARE(m_sightings.size(), round);

        const Sighting& seen = m_sightings.last();
        QCOMPARE(seen.parent, m_main.get());
        QCOMPARE(seen.ownerHolds, 1);
        QVERIFY(seen.activeModal);
        QCOMPARE(seen.name, ProductName);
        QCOMPARE(seen.info, QStringLiteral("version 1.0 (build 010002)\r\n\r\n") + LineA +
                                QStringLiteral("\r\n") + LineB);
        // Gone once closed; the main window is the modal-free top again.
        QTRY_VERIFY(seen.form.isNull());
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(aboutWindowsOf(m_main.get()), 0);
    }
    // The second showing was a window of its own: the first was already gone
    // when it was made.
    QCOMPARE(m_sightings.size(), 2);
    QVERIFY(m_main->isVisible());
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestAbout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
