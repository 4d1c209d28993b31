#include "Shell.h"

#include "QtBackend.h"

#include <QDesktopServices>
#include <QUrl>

bool ShellOpenNative(const std::string& target)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(QtText(target)));
}
