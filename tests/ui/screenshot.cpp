// Renders the main window with a digest on show into a PNG, for the README:
//   quorvel-screenshot docs/screenshot.png
// The window hashes a small generated file chosen through the open dialog's
// answer seam, exactly as a user's click would start it, twice: the second
// time the clipboard holds the file's md5sum line, as a user who copied the
// published digest has it, and the window shows the check mark.

#include "Application.h"
#include "Clipboard.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "OpenDialog.h"
#include "QtNative.h"
#include "SpeedButton.h"
#include "main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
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
    }
    SetOpenDialogAnswerHook([&](QFileDialog&) { return std::optional<QString>(path); });

    TMainForm form;
    form.Show();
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
    Clipboard().SetAsText(form.MdLabel->Caption() + "  quorvel-1.0.iso\n");
    if (!runJob() || !form.DigestMark->Visible()) {
        std::fprintf(stderr, "the digest or its mark did not appear\n");
        return 1;
    }
    if (!QtNative(&form)->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
