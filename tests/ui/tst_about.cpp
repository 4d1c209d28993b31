// The About window's Qt side, through its real widgets on the offscreen
// platform: the widgets' names and order, the dialog's window flags, the
// line breaks as drawn, the requests reaching Qt's desktop services, and
// the About button's place over the list's header. Its texts, targets, move,
// closing and the About command are the shared scenarios'
// (tests/ui/contract).

#include "Application.h"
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
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

class TestAbout final : public QObject {
    Q_OBJECT

private:
    // A new About window, owned by the test's stand-in owner and shown.
    TAboutForm* showAbout();

    UrlCatcher m_urls;
    std::unique_ptr<TForm> m_owner;
    std::unique_ptr<TMainForm> m_main;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void components();
    void infoLabelShowsLineBreaks();
    void targetsReachTheDesktop();

    void aboutButtonPlace();
};

TAboutForm* TestAbout::showAbout()
{
    auto* form = new TAboutForm(m_owner.get());
    form->Show();
    if (!QTest::qWaitForWindowExposed(QtNative(form)))
        return nullptr;
    return form;
}

void TestAbout::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_urls, "open");
}

void TestAbout::init()
{
    m_urls.opened.clear();
    m_owner = std::make_unique<TForm>();
}

void TestAbout::cleanup()
{
    // Owned windows that a failed check left open go with their owners.
    m_main.reset();
    m_owner.reset();
}

void TestAbout::cleanupTestCase()
{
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

    // The version and description lines are not cut off (the shared
    // scenarios check the name, the places and the glyphs).
    QtGraphicWidget* info = QtNative(form->InfoLabel);
    QVERIFY(info->width() >= info->sizeHint().width());
    QVERIFY(info->height() >= info->sizeHint().height());
    // The icon's picture was found.
    QVERIFY(!QtPicture(form->IconImage).isNull());

    // A dialog of its owner, without a frame, that cannot be resized.
    QCOMPARE(form->Owner(), m_owner.get());
    QCOMPARE(window->parentWidget(), QtNative(m_owner.get()));
    QCOMPARE(window->windowType(), Qt::Dialog);
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // Closing frees it through the layer's release, not Qt's own.
    QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));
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

// What each button asks for is among the shared scenarios, through the
// layer's seam; here the request reaches Qt's desktop services, a web page
// and an e-mail alike.
void TestAbout::targetsReachTheDesktop()
{
    TAboutForm* form = showAbout();
    QVERIFY(form);
    for (TSpeedButton* button : {form->WebBt, form->EmailBt, form->DonateBt})
        QTest::mouseClick(QtNative(button), Qt::LeftButton);
    QCOMPARE(m_urls.opened, (QList<QUrl>{QUrl(QStringLiteral("https://talvane.example/quorvel/")),
                                         QUrl(QStringLiteral("mailto:feedback@talvane.example?subject=Quorvel")),
                                         QUrl(QStringLiteral("https://talvane.example/donate/"))}));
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

    // Its place over the list's header row is the shared scenarios'; here:
    // on top of the list, so that a click there reaches it.
    QCOMPARE(window->childAt(about->geometry().center()), about);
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
