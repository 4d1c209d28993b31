#pragma once
// Opening a web address, an e-mail target or a file with the desktop's
// default handler for it.

#include <functional>
#include <string>

// Returns whether the desktop accepted the request.
bool ShellOpen(const std::string& target);

// Test seam: when set, ShellOpen hands the target to the hook instead of the
// desktop and returns the hook's answer, so that no browser starts.
using TShellOpenHook = std::function<bool(const std::string& target)>;
void SetShellOpenHook(TShellOpenHook hook);
