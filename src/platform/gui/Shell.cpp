#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

bool ShellOpen(const QString& target)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(target));
}
