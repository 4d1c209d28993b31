#include "Shell.h"
#include "hooks/ShellHooks.h"

// No desktop takes the request.
bool ShellHooks::Open(const std::string&)
{
    return false;
}
