#pragma once
// What a toolkit does to open a target with the desktop's default handler.

#include <string>

namespace ShellHooks {

// Returns whether the desktop accepted the request.
bool Open(const std::string& target);

}  // namespace ShellHooks
