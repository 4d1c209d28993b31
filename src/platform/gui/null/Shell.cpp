#include "Shell.h"

// No desktop takes the request.
bool ShellOpenNative(const std::string&)
{
    return false;
}
