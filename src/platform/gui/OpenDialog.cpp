#include "OpenDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {

TOpenDialog::TAnswer answerHook;

// "*.*" means every file where the filter syntax comes from; on a POSIX file
// system it would skip names without a dot.
QString toQtPatterns(const QString& patterns)
{
    QStringList out;
    for (const QString& pattern : patterns.split(';', Qt::SkipEmptyParts))
        out << (pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed());
    return out.join(' ');
}

}  // namespace

TOpenDialog::TOpenDialog(QObject* owner) : QObject(owner) {}

void TOpenDialog::SetAnswerHook(TAnswer answer)
{
    answerHook = std::move(answer);
}

void TOpenDialog::prepare(QFileDialog& dialog) const
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The description is shown as written; the Qt patterns stay hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);

    QStringList filters;
    const QStringList parts = Filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + toQtPatterns(parts[i + 1]) + ')';
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);

    if (!FileName.empty()) {
        // The folder of the last choice, and its name in the name box; if the
        // folder has gone since, the name alone.
        const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(FileName)));
        if (last.absoluteDir().exists())
            dialog.setDirectory(last.absoluteDir());
        dialog.selectFile(last.fileName());
    }
}

bool TOpenDialog::Execute()
{
    QFileDialog dialog(qobject_cast<QWidget*>(parent()));
    prepare(dialog);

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
