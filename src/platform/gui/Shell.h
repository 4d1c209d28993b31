#pragma once
// Opening a web address, an e-mail target or a file with the desktop's
// default handler for it.

#include <QString>

// Returns whether the desktop accepted the request.
bool ShellOpen(const QString& target);
