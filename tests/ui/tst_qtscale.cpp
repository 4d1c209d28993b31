// Qt scales whole windows for the screen's density (QT_SCALE_FACTOR, or the
// X server's DPI): the layout keeps its pixels, and the pictures must then be
// drawn from their SVG at the screen's own resolution, never a small bitmap
// stretched. The layout rules at each scale are the shared scenarios'
// (contract/tst_mainscenarios, run at each scale factor).

#include "Application.h"
#include "QtBackend.h"
#include "QtNative.h"
#include "main.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <cstdlib>
#include <memory>

class TestQtScale : public QObject {
    Q_OBJECT

private slots:
    void runsAtTheScaleAskedFor();
    void picturesAreDrawnFromTheirSvgAtTheScreensScale_data();
    void picturesAreDrawnFromTheirSvgAtTheScreensScale();

private:
    // The main window's device pixel ratio.
    static double windowScale()
    {
        TMainForm form;
        form.Show();
        QTest::qWait(1);
        return QtNative(&form)->devicePixelRatioF();
    }
};

// The run's scale is the one its environment asks for, so that each run of
// this and of the shared scenarios checks what it says it checks.
void TestQtScale::runsAtTheScaleAskedFor()
{
    const char* expected = std::getenv("QUORVEL_EXPECTED_SCALE");
    if (!expected)
        QSKIP("no scale asked for in this run");
    QCOMPARE(windowScale(), std::atof(expected));
}

void TestQtScale::picturesAreDrawnFromTheirSvgAtTheScreensScale_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("side");
    QTest::newRow("the Open glyph") << "open.svg" << 16;
    QTest::newRow("a link's picture") << "links/l07_cert_vu.svg" << 16;
    QTest::newRow("the About command") << "about/info.svg" << 16;
    QTest::newRow("the mark") << "mark/match.svg" << 12;
    QTest::newRow("the close glyph") << "about/close.svg" << 14;
    QTest::newRow("the program's picture") << "quorvel.svg" << 48;
}

void TestQtScale::picturesAreDrawnFromTheirSvgAtTheScreensScale()
{
    QFETCH(QString, picture);
    QFETCH(int, side);
    const double scale = windowScale();
    const int pixels = qRound(side * scale);

    // As the canvas draws it: the icon painted over the layout's square on
    // a surface of the window's ratio.
    QImage drawn(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(scale);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        QtResourceIcon(picture.toStdString()).paint(&painter, QRect(0, 0, side, side), Qt::AlignCenter);
    }
    // The SVG itself rendered at the screen's resolution.
    QImage wanted(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    wanted.fill(Qt::transparent);
    {
        QSvgRenderer svg(QtResourcePath(picture.toStdString()));
        QVERIFY(svg.isValid());
        QPainter painter(&wanted);
        svg.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    // Pixel for pixel, but for rounding at the edges; a stretched bitmap
    // differs along every edge of the drawing.
    int apart = 0;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = wanted.pixelColor(x, y);
            const int difference = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                                   + std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha());
            apart += difference > 24;
        }
    QVERIFY2(apart <= pixels * pixels / 100, qPrintable(QStringLiteral("%1 of %2 pixels differ at %3")
                                                            .arg(apart)
                                                            .arg(pixels * pixels)
                                                            .arg(scale)));
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    TestQtScale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtscale.moc"
