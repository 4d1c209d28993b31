// Renders the main window with a digest on show into a PNG, for the README:
//   quorvel-screenshot docs/screenshot.png
//   quorvel-screenshot --sha256 docs/screenshot-sha256.png
//   quorvel-screenshot --busy busy.png
// The window hashes a small generated file chosen through the open dialog's
// answer seam, exactly as a user's click would start it, twice: the second
// time the clipboard holds the file's md5sum line, as a user who copied the
// published digest has it, and the window shows the check mark. With
// --sha256 the file has a SHA256SUMS beside it and the clipboard holds its
// SHA-256 digest as a page prints it; the label's hint is shown over the
// window, as the mouse brings it up. With --busy the window is caught in the
// middle of a job on a large file, its percentage in the label and the
// read's speed above it; the job is then stopped.

#include "Application.h"
#include "Clipboard.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "OpenDialog.h"
#include "QtNative.h"
#include "SpeedButton.h"
#include "main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    const bool sha256 = argc == 3 && std::string(argv[1]) == "--sha256";
    const bool busy = argc == 3 && std::string(argv[1]) == "--busy";
    if (argc != 2 && !sha256 && !busy) {
        std::fprintf(stderr, "usage: %s [--sha256 | --busy] OUTPUT.png\n", argv[0]);
        return 2;
    }
    const char* const output = argv[argc - 1];
    TApplication app(argc, argv);
    Application->Title = "Talvane Team";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvel-1.0.iso"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray data(1 << 20, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i % 251);
        file.write(data);
        // Sparse where the file system allows: long enough to read for a
        // look at the window in the middle of it.
        if (busy && !file.resize(qint64(4) << 30))
            return 1;
    }
    if (sha256) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        QFile sums(dir.filePath(QStringLiteral("SHA256SUMS")));
        if (!sums.open(QIODevice::WriteOnly))
            return 1;
        sums.write(digest + "  quorvel-1.0.iso\n");
        sums.close();
        // As a page prints it: upper case, in groups.
        std::string grouped;
        for (int i = 0; i < digest.size(); i += 8)
            grouped += (i ? " " : "") + digest.mid(i, 8).toUpper().toStdString();
        Clipboard().SetAsText(grouped);
    }
    SetOpenDialogAnswerHook([&](QFileDialog&) { return std::optional<QString>(path); });

    TMainForm form;
    form.Show();
    if (busy) {
        form.StartBt->Click();
        QElapsedTimer timer;
        timer.start();
        while ((!form.Busy() || form.SpeedLabel->Caption().empty()) && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const bool shown = form.Busy() && !form.SpeedLabel->Caption().empty();
        const QPixmap shot = QtNative(&form)->grab();
        form.StartBt->Click();
        if (!shown) {
            std::fprintf(stderr, "the read's speed did not appear\n");
            return 1;
        }
        if (!shot.save(QString::fromLocal8Bit(output), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", output);
            return 1;
        }
        return 0;
    }
    const auto runJob = [&form] {
        form.StartBt->Click();
        QElapsedTimer timer;
        timer.start();
        while ((form.MdLabel->Tag != 1 || form.CheckingClipboard()) && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return form.MdLabel->Tag == 1 && form.MdLabel->Caption().size() == 32;
    };
    if (!runJob()) {
        std::fprintf(stderr, "the digest did not appear\n");
        return 1;
    }
    if (!sha256)
        Clipboard().SetAsText(form.MdLabel->Caption() + "  quorvel-1.0.iso\n");
    if (!runJob() || !form.DigestMark->Visible()) {
        std::fprintf(stderr, "the digest or its mark did not appear\n");
        return 1;
    }
    QPixmap shot = QtNative(&form)->grab();
    if (sha256) {
        // The hint as the mouse over the label brings it up, painted where it
        // shows: below the pointer, over the list.
        QWidget* label = QtNative(form.MdLabel);
        const QPoint at = label->mapTo(QtNative(&form), QPoint(label->width() / 2, label->height()));
        QToolTip::showText(label->mapToGlobal(QPoint(label->width() / 2, label->height())),
                           label->toolTip(), label);
        QElapsedTimer timer;
        timer.start();
        QWidget* tip = nullptr;
        while (!tip && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->inherits("QTipLabel") && top->isVisible())
                    tip = top;
        }
        if (!tip) {
            std::fprintf(stderr, "the hint did not show\n");
            return 1;
        }
        QPainter painter(&shot);
        // Kept inside the picture, as the desktop keeps it on the screen.
        const int left = std::clamp(at.x() - tip->width() / 2, 0, std::max(0, shot.width() - tip->width()));
        painter.drawPixmap(QPoint(left, at.y() + 16), tip->grab());
    }
    if (!shot.save(QString::fromLocal8Bit(output), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", output);
        return 1;
    }
    return 0;
}
