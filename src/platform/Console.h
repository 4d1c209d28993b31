#pragma once
// The program's standard error, for the one line a window program may have
// to say about how it was started.

#include <string>

// Writes the line and an end of line to the standard error. A Windows window
// program has one only when its parent gave it one or started it from a
// console; otherwise the line goes nowhere.
void WriteErrorLine(const std::string& line);
