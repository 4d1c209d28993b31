// Stop and close under stress: thousands of jobs started through the real main
// window and stopped (a second click), or ended by closing or destroying the
// window, at random moments: before the start message was handled, while
// reports arrive, while the digest is being handed over, just after. Small
// files make the end of a job race with the stop. After each round the
// invariants hold: a stopped job leaves an empty label in state 0, a finished
// job its right digest, no percentage ever follows a digest, and no worker
// thread is left.
//
// QUORVEL_STRESS_ITERATIONS sets the number of rounds, QUORVEL_STRESS_SEED the
// random seed (printed at the start, so that a failing run can be repeated).

#include "Application.h"
#include "Label.h"
#include "MD5ThUnit.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "QtNative.h"
#include "ReferenceMd5.h"
#include "SpeedButton.h"
#include "UiTestSupport.h"
#include "main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

namespace {

const QString IdleCaption = QStringLiteral("Открыть");
const QString CopyHint = QStringLiteral("двойной щелчёк - копировать в буфер");
const QString Working = QStringLiteral("обработка: ");

#ifdef QUORVEL_SANITIZED
// The sanitizers slow every step of ours several times over.
constexpr int DefaultIterations = 3000;
#else
constexpr int DefaultIterations = 5000;
#endif

QString referenceMd5(const QByteArray& data)
{
    return QString::fromStdString(ReferenceMd5(data.constData(), static_cast<std::size_t>(data.size())));
}

bool isDigest(const QString& caption)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(caption).hasMatch();
}

// The label's caption as it was before each event the application delivers,
// in order, without repeats: every caption a handler leaves behind is seen,
// since something always happens next (at the latest the test's own look).
class CaptionSpy final : public QObject {
public:
    CaptionSpy() { qApp->installEventFilter(this); }
    ~CaptionSpy() override { qApp->removeEventFilter(this); }

    void watch(TMainForm* form)
    {
        m_form = form;
        m_window = form ? QtNative(form) : nullptr;
        m_last.reset();
    }
    void sample()
    {
        if (!m_window)
            return;
        const QString caption = QText(m_form->MdLabel->Caption());
        if (m_last != caption) {
            captions.append(caption);
            m_last = caption;
        }
    }
    QStringList captions;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        sample();
        return false;
    }

private:
    TMainForm* m_form = nullptr;
    QPointer<QWidget> m_window;  // goes with the form
    std::optional<QString> m_last;
};

enum class Ending {
    Stop,            // a second click after some event processing
    StopAfterSleep,  // the start handled, then a pause, then a second click
    StopAtDigest,    // a second click as soon as the digest is on show
    Finish,          // the job runs to its end
    Close,           // the window is closed, then a new one made
    Destroy,         // the window is destroyed while it works
};

const char* endingName(Ending ending)
{
    switch (ending) {
    case Ending::Stop: return "stop";
    case Ending::StopAfterSleep: return "stop after a pause";
    case Ending::StopAtDigest: return "stop at the digest";
    case Ending::Finish: return "finish";
    case Ending::Close: return "close";
    case Ending::Destroy: return "destroy";
    }
    return "?";
}

struct Fixture {
    QString path;
    qint64 size;
    QString digest;
};

}  // namespace

class TestStress final : public QObject {
    Q_OBJECT

private:
    void newWindow();

    QTemporaryDir m_dir;
    QList<Fixture> m_fixtures;
    std::unique_ptr<TMainForm> m_form;
    std::optional<std::string> m_answer;
    int m_dialogCalls = 0;
    QList<QPair<QString, QString>> m_errorBoxes;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stopAndClose();
    void reentrantStarts();
};

void TestStress::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Application->Title = "Talvane Team";
    // No dialog is built: that would cost more than the jobs themselves.
    TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> {
        ++m_dialogCalls;
        return std::exchange(m_answer, std::nullopt);
    });
    TApplication::SetErrorBoxHook([this](const std::string& caption, const std::string& text) {
        m_errorBoxes.append({QText(caption), QText(text)});
    });

    // Sizes around the block of 31,744 bytes, up to about 200 KB: none, a
    // rest only, one block, a block and a rest, and files that post reports
    // (two blocks and more), so that reports, digest and end all race the stop.
    const qint64 sizes[] = {0, 1, 64, 31743, 31744, 31745, 63488, 100000, 150001, 204800};
    QRandomGenerator generator(20240607);
    for (const qint64 size : sizes) {
        QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(generator.bounded(256));
        const QString path = m_dir.filePath(QStringLiteral("fixture-%1.bin").arg(size));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), size);
        file.close();
        m_fixtures.append({path, size, referenceMd5(data)});
    }
}

void TestStress::cleanupTestCase()
{
    m_form.reset();
    TOpenDialog::SetAnswerBytesHook(nullptr);
    TApplication::SetErrorBoxHook(nullptr);
}

void TestStress::newWindow()
{
    m_form = std::make_unique<TMainForm>();
    m_form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtNative(m_form.get())));
    // The window's first look at the clipboard is over, its thread gone.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->ReadingClipboardChange(), 10000);
}

void TestStress::stopAndClose()
{
    bool ok = false;
    int iterations = qEnvironmentVariableIntValue("QUORVEL_STRESS_ITERATIONS", &ok);
    if (!ok || iterations <= 0)
        iterations = DefaultIterations;
    quint32 seed = qEnvironmentVariable("QUORVEL_STRESS_SEED").toUInt(&ok);
    if (!ok)
        seed = QRandomGenerator::global()->generate();
    qInfo("%d rounds, QUORVEL_STRESS_SEED=%u", iterations, seed);
    QRandomGenerator random(seed);

    CaptionSpy spy;
    newWindow();
    spy.watch(m_form.get());

    // What happened, to show that the races were met, not just the easy cases.
    QMap<QString, int> outcomes;
    QElapsedTimer elapsed;
    elapsed.start();

    // Every round ends with all of its threads gone, so each comes back to this.
    const int threadsBefore = UnnamedThreadCountAtRest();
    for (int round = 0; round < iterations; ++round) {
        const Fixture& fixture = m_fixtures[static_cast<int>(random.bounded(m_fixtures.size()))];
        const int pick = static_cast<int>(random.bounded(100));
        const Ending ending = pick < 35   ? Ending::Stop
                              : pick < 50 ? Ending::StopAfterSleep
                              : pick < 65 ? Ending::StopAtDigest
                              : pick < 75 ? Ending::Finish
                              : pick < 90 ? Ending::Close
                                          : Ending::Destroy;
        const int spins = static_cast<int>(random.bounded(40));
        const auto pause = std::chrono::microseconds(random.bounded(1500));
        const QString where = QStringLiteral("round %1 (%2, %3 bytes, %4 spins, %5 us)")
                                  .arg(round)
                                  .arg(QLatin1String(endingName(ending)))
                                  .arg(fixture.size)
                                  .arg(spins)
                                  .arg(pause.count());
#define CHECK(condition) QVERIFY2(condition, qPrintable(where + QStringLiteral(": ") + QStringLiteral(#condition)))

        spy.captions.clear();
        spy.sample();

        m_answer = QFile::encodeName(fixture.path).toStdString();
        const int callsBefore = m_dialogCalls;
        QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
        CHECK(m_dialogCalls == callsBefore + 1);
        CHECK(QText(m_form->StartBt->Caption()) == QStringLiteral("Стоп"));

        switch (ending) {
        case Ending::Stop:
        case Ending::Close:
        case Ending::Destroy:
            for (int i = 0; i < spins; ++i)
                QCoreApplication::processEvents();
            break;
        case Ending::StopAfterSleep:
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(pause);
            break;
        case Ending::StopAtDigest: {
            QElapsedTimer waited;
            waited.start();
            while (QText(m_form->MdLabel->Caption()) != fixture.digest && m_form->MdLabel->Tag == 0
                   && waited.elapsed() < 60000)
                QCoreApplication::processEvents();
            CHECK(waited.elapsed() < 60000);
            break;
        }
        case Ending::Finish: {
            QElapsedTimer waited;
            waited.start();
            // The job's end includes the look at the clipboard, whose reader
            // is a thread of its own.
            while ((m_form->MdLabel->Tag != 1 || m_form->CheckingClipboard()) && waited.elapsed() < 60000)
                QTest::qWait(1);
            CHECK(m_form->MdLabel->Tag == 1);
            CHECK(!m_form->CheckingClipboard());
            break;
        }
        }

        // The digest on show while the window still works: the end of the job
        // has not been handled yet, the hand-over is under way.
        const bool handingOver = QText(m_form->MdLabel->Caption()) == fixture.digest && m_form->Busy();
        const bool endedBefore = m_form->MdLabel->Tag == 1;

        if (ending == Ending::Close || ending == Ending::Destroy) {
            if (ending == Ending::Close) {
                CHECK(QtNative(m_form.get())->close());
                CHECK(!m_form->Visible());
                CHECK(!m_form->Busy());
                CHECK(m_form->HashThread() == nullptr);
                spy.sample();
                const QString caption = QText(m_form->MdLabel->Caption());
                // Closing stops the job where it was; what the label holds is
                // what it held, and never a wrong digest.
                CHECK(caption.isEmpty() || caption.startsWith(Working) || caption == fixture.digest);
                CHECK(m_form->MdLabel->Tag == 0 || caption == fixture.digest);
                ++outcomes[caption == fixture.digest ? QStringLiteral("closed with the digest on show")
                                                     : QStringLiteral("closed while working")];
            } else {
                ++outcomes[QStringLiteral("destroyed")];
            }
            spy.watch(nullptr);
            m_form.reset();
            CHECK(UnnamedThreadCountAwaiting(threadsBefore) == threadsBefore);
            newWindow();
            spy.watch(m_form.get());
        } else if (ending == Ending::Finish) {
            CHECK(QText(m_form->MdLabel->Caption()) == fixture.digest);
            ++outcomes[QStringLiteral("finished")];
        } else {
            const int callsAtStop = m_dialogCalls;
            QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
            CHECK(QText(m_form->StartBt->Caption()) == IdleCaption);
            CHECK(!m_form->Busy());
            CHECK(m_form->HashThread() == nullptr);
            if (m_dialogCalls == callsAtStop) {
                // Stopped: nothing to copy, whatever point the worker had reached.
                CHECK(m_form->MdLabel->Caption().empty());
                CHECK(m_form->MdLabel->Tag == 0);
                CHECK(QtNative(m_form->MdLabel)->toolTip().isEmpty());
                CHECK(!QtNative(m_form->MdLabel)->testAttribute(Qt::WA_SetCursor));
                ++outcomes[handingOver ? QStringLiteral("stopped with the digest on show")
                           : m_form->FileDat()->MD5Str.empty()
                               ? QStringLiteral("stopped before the digest")
                               : QStringLiteral("stopped after the digest was stored")];
            } else {
                // The job's end was handled first: the click opened the
                // dialog (cancelled here) and the digest stays.
                CHECK(m_dialogCalls == callsAtStop + 1);
                CHECK(QText(m_form->MdLabel->Caption()) == fixture.digest);
                ++outcomes[endedBefore   ? QStringLiteral("ended before the stop click")
                           : handingOver ? QStringLiteral("ended during the stop click, digest was on show")
                                         : QStringLiteral("ended during the stop click")];
            }
        }

        if (m_form->MdLabel->Tag == 1) {
            CHECK(QText(m_form->MdLabel->Caption()) == fixture.digest);
            CHECK(QText(m_form->MdLabel->Hint()) == CopyHint);
            CHECK(QtNative(m_form->MdLabel)->cursor().shape() == Qt::PointingHandCursor);
        }
        // A digest on show is being checked against the clipboard by a
        // reader thread of its own, which ends once its answer is handled.
        QElapsedTimer reading;
        reading.start();
        while (m_form->CheckingClipboard() && reading.elapsed() < 10000)
            QCoreApplication::processEvents();
        CHECK(!m_form->CheckingClipboard());
        CHECK(UnnamedThreadCountAwaiting(threadsBefore) == threadsBefore);

        // Once the digest was on show, no percentage came after it, and no
        // other digest was ever shown.
        spy.sample();
        bool digestShown = false;
        for (const QString& caption : std::as_const(spy.captions)) {
            if (isDigest(caption)) {
                CHECK(caption == fixture.digest);
                digestShown = true;
            } else if (caption.startsWith(Working)) {
                QVERIFY2(!digestShown, qPrintable(where + QStringLiteral(": a percentage after the digest: ")
                                                  + spy.captions.join(QStringLiteral(" | "))));
            }
        }
        CHECK(m_errorBoxes.isEmpty());
#undef CHECK
    }

    // Reports a stopped worker left queued are handled, and ignored, now.
    QTest::qWait(50);
    QVERIFY(m_form->MdLabel->Caption().empty() || isDigest(QText(m_form->MdLabel->Caption())));
    QVERIFY(!m_form->Busy());

    QStringList summary;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        summary << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    qInfo().noquote() << iterations << "rounds in" << elapsed.elapsed() << "ms;" << summary.join(QStringLiteral("; "));
}

// Clicks that reach the Open/Stop button late: Qt clicks a button for its
// shortcut only once a short press has been shown (about 100 ms), so Ctrl+O
// followed by a click within that time delivers the shortcut's click while
// the dialog the mouse opened is on show; and storms of Ctrl+O, clicks and
// Escape with no pause between them. The dialog here is a modal loop of its
// own: it runs what arrives for up to 150 ms before it answers. However the
// clicks interleave, no second dialog opens over the first, at most the job
// chosen last runs, its record is the one on show, and no worker is left.
void TestStress::reentrantStarts()
{
    bool ok = false;
    int iterations = qEnvironmentVariableIntValue("QUORVEL_STRESS_ITERATIONS", &ok);
    iterations = ok && iterations > 0 ? std::max(1, iterations / 50) : DefaultIterations / 50;
    quint32 seed = qEnvironmentVariable("QUORVEL_STRESS_SEED").toUInt(&ok);
    if (!ok)
        seed = QRandomGenerator::global()->generate();
    qInfo("%d rounds, QUORVEL_STRESS_SEED=%u", iterations, seed);
    QRandomGenerator random(seed);

    // A window of its own: one that shows a digest from before would pass
    // for a job of this test.
    m_form.reset();
    newWindow();
    QWidget* window = QtNative(m_form.get());
    const int threadsBefore = UnnamedThreadCountAtRest();

    int depth = 0;
    int deepest = 0;
    std::optional<Fixture> chosen;  // what the dialog answered last
    TOpenDialog::SetAnswerBytesHook([&]() -> std::optional<std::string> {
        ++m_dialogCalls;
        deepest = std::max(deepest, ++depth);
        const int showFor = static_cast<int>(random.bounded(151));
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < showFor) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        --depth;
        if (random.bounded(6) == 0)
            return std::nullopt;
        chosen = m_fixtures[static_cast<int>(random.bounded(m_fixtures.size()))];
        return QFile::encodeName(chosen->path).toStdString();
    });

    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
    };
    QMap<QString, int> outcomes;
    for (int round = 0; round < iterations; ++round) {
        const bool shortcutThenClick = random.bounded(2) == 0;
        const QString where = QStringLiteral("round %1 (%2)").arg(round).arg(
            shortcutThenClick ? QStringLiteral("Ctrl+O, then a click") : QStringLiteral("storm"));
#define CHECK(condition) QVERIFY2(condition, qPrintable(where + QStringLiteral(": ") + QStringLiteral(#condition)))
        if (shortcutThenClick) {
            press(Qt::Key_O, Qt::ControlModifier);
            std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(60)));
            QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton);
        } else {
            const int actions = 5 + static_cast<int>(random.bounded(26));
            for (int i = 0; i < actions; ++i) {
                switch (random.bounded(4)) {
                case 0: press(Qt::Key_O, Qt::ControlModifier); break;
                case 1: press(Qt::Key_Escape); break;
                case 2: QTest::mouseClick(QtNative(m_form->StartBt), Qt::LeftButton); break;
                default: QCoreApplication::processEvents(); break;
                }
                CHECK(deepest <= 1);
            }
        }
        // The shortcuts' late clicks arrive (a button shown pressed for its
        // shortcut is still to be clicked), then the last job runs out.
        QElapsedTimer waited;
        waited.start();
        while (m_form->StartBt->Down() && waited.elapsed() < 60000)
            QTest::qWait(1);
        // A start still on its way (the button reads Stop before the worker
        // exists) counts as a running job.
        while ((m_form->Busy() || m_form->CheckingClipboard() || QText(m_form->StartBt->Caption()) != IdleCaption)
               && waited.elapsed() < 60000)
            QTest::qWait(1);
        CHECK(deepest <= 1);
        CHECK(!m_form->Busy());
        CHECK(m_form->HashThread() == nullptr);
        CHECK(QText(m_form->StartBt->Caption()) == IdleCaption);
        const QString caption = QText(m_form->MdLabel->Caption());
        if (m_form->MdLabel->Tag > 0) {
            // A finished job is the one chosen last, whole and right.
            CHECK(chosen.has_value());
            CHECK(caption == chosen->digest);
            const TFileDat* record = m_form->FileDat();
            CHECK(record && QFile::decodeName(QByteArray::fromStdString(record->FilePath + record->FileName))
                                == chosen->path);
            CHECK(QText(record->MD5Str) == chosen->digest);
            ++outcomes[QStringLiteral("finished")];
        } else {
            CHECK(caption.isEmpty());
            ++outcomes[QStringLiteral("stopped or cancelled")];
        }
        CHECK(UnnamedThreadCountAwaiting(threadsBefore) == threadsBefore);
        CHECK(m_errorBoxes.isEmpty());
#undef CHECK
    }
    QStringList summary;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        summary << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    qInfo().noquote() << iterations << "rounds, dialogs opened" << m_dialogCalls << ";" << summary.join(QStringLiteral("; "));

    TOpenDialog::SetAnswerBytesHook([this]() -> std::optional<std::string> {
        ++m_dialogCalls;
        return std::exchange(m_answer, std::nullopt);
    });
}

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestStress test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stress.moc"
