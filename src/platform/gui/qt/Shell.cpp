/*
 * Opens an absolute path or URL, scheme optional, through the desktop's handler.
 */
#include "Shell.h"
#include "hooks/ShellHooks.h"

#include "QtBackend.h"

#include <QDesktopServices>
#include <QUrl>

bool ShellHooks::Open(const std::string& target)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(QtText(target)));
}
