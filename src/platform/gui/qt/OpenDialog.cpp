// The open dialog as Qt's own file dialog.

#include "OpenDialog.h"
#include "hooks/OpenDialogHooks.h"

#include "Controls.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTranslator>
#include <QTreeView>
#include <QWidget>

#include <mutex>

namespace {

TQtOpenDialogAnswer answerHook;

constexpr int OpenDialogWidth = 760;
constexpr int OpenDialogHeight = 460;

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

// The program speaks Russian; Qt's own dialog does too once Qt's translation
// is loaded. Loaded once per application object, before a dialog is built.
void loadQtTranslation()
{
    static QPointer<QTranslator> loaded;
    if (loaded)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        loaded = translator;
    } else {
        delete translator;
    }
}

// Where Qt shows its own dialog (no desktop dialog is offered), it is opened
// large enough for its columns, and the size, type and date columns take the
// width of their longest text, so that none is cut short.
class ColumnsFitter final : public QObject {
public:
    explicit ColumnsFitter(QFileDialog* dialog) : QObject(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            fit(static_cast<QFileDialog*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    static void fit(QFileDialog* dialog)
    {
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view)
            return;  // the desktop's dialog, which lays itself out
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
};

void prepare(QFileDialog& dialog, const TOpenDialog& from)
{
    // The desktop's own dialog where the platform theme or the desktop
    // portal offers one; Qt's otherwise.
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    dialog.resize(OpenDialogWidth, OpenDialogHeight);
    new ColumnsFitter(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // No demand that the named file exist; a desktop dialog that opens only
    // existing files keeps to its own rule.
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

bool OpenDialogHooks::Execute(TOpenDialog& from)
{
    keepSettingsUnwritten();
    loadQtTranslation();
    const auto* ownerControl = dynamic_cast<const TControl*>(from.Owner());
    QFileDialog dialog(ownerControl ? QtNative(ownerControl) : nullptr);
    prepare(dialog, from);

    std::optional<QString> answer;
    if (answerHook) {
        answer = answerHook(dialog);
    } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        answer = dialog.selectedFiles().constFirst();
    }
    if (!answer || answer->isEmpty())
        return false;
    from.FileName = QFile::encodeName(*answer).toStdString();
    return true;
}
