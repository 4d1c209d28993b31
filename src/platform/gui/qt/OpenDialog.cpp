// The open dialog as Qt's own file dialog.

#include "OpenDialog.h"

#include "Controls.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include <mutex>

namespace {

TQtOpenDialogAnswer answerHook;

// "*.*" means every file where the filter syntax comes from; on a POSIX file
// system it would skip names without a dot.
QString toQtPatterns(const QString& patterns)
{
    QStringList out;
    for (const QString& pattern : patterns.split(';', Qt::SkipEmptyParts))
        out << (pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed());
    return out.join(' ');
}

// QFileDialog stores its history, sidebar and view state in the user's
// QtProject settings file whenever a dialog object is destroyed, shown or not.
// The program writes nothing, so the user-scope settings of the process are
// pointed below /dev/null, which no one can create a folder in: Qt reads
// nothing there and its write fails quietly. The program keeps the last
// chosen path itself (FileName), so the dialog needs nothing stored. (On
// Windows the native format is the registry, which a path does not redirect.)
void keepSettingsUnwritten()
{
#ifdef Q_OS_UNIX
    static std::once_flag once;
    std::call_once(once, [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    });
#endif
}

void prepare(QFileDialog& dialog, const TOpenDialog& from)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The description is shown as written; the Qt patterns stay hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!from.Title.empty())
        dialog.setWindowTitle(QtText(from.Title));

    QStringList filters;
    const QStringList parts = QtText(from.Filter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + toQtPatterns(parts[i + 1]) + ')';
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);

    if (!from.FileName.empty()) {
        // The folder of the last choice, and its name in the name box; if the
        // folder has gone since, the name alone.
        const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(from.FileName)));
        if (last.absoluteDir().exists())
            dialog.setDirectory(last.absoluteDir());
        dialog.selectFile(last.fileName());
    }
}

}  // namespace

void SetOpenDialogAnswerHook(TQtOpenDialogAnswer answer)
{
    answerHook = std::move(answer);
}

bool TOpenDialog::ExecuteNative()
{
    keepSettingsUnwritten();
    const auto* ownerControl = dynamic_cast<const TControl*>(Owner());
    QFileDialog dialog(ownerControl ? QtNative(ownerControl) : nullptr);
    prepare(dialog, *this);

    std::optional<QString> answer;
    if (answerHook) {
        answer = answerHook(dialog);
    } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        answer = dialog.selectedFiles().constFirst();
    }
    if (!answer || answer->isEmpty())
        return false;
    FileName = QFile::encodeName(*answer).toStdString();
    return true;
}
