/*
 * Moves plain text through Qt's shared clipboard, which needs a live QGuiApplication; TClipboard
 * itself holds no state.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void TClipboard::SetAsText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString TClipboard::AsText() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

TClipboard Clipboard()
{
    return {};
}
