#include "Clipboard.h"

#include "QtBackend.h"

#include <QClipboard>
#include <QGuiApplication>

void TClipboard::SetAsText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QtText(text), QClipboard::Clipboard);
}

std::string TClipboard::AsText() const
{
    return StdText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

TClipboard Clipboard()
{
    return {};
}
