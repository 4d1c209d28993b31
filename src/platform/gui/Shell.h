#pragma once
// Opening a web address, an e-mail target or a file with the desktop's
// default handler for it.

#include <string>

// Returns whether the desktop accepted the request.
bool ShellOpen(const std::string& target);
