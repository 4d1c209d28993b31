// The shell request and its test seam, the same over every backend.

#include "Shell.h"

#include "hooks/ShellHooks.h"

namespace {
TShellOpenHook shellOpenHook;
}  // namespace

void SetShellOpenHook(TShellOpenHook hook)
{
    shellOpenHook = std::move(hook);
}

bool ShellOpen(const std::string& target)
{
    if (shellOpenHook)
        return shellOpenHook(target);
    return ShellHooks::Open(target);
}
