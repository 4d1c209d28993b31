#pragma once
// The program's standard output and error: for the one line a window
// program may have to say about how it was started, and for a console
// program's lines and its progress.

#include <string>
#include <vector>

// Writes the line and an end of line to the standard error. A Windows window
// program has one only when its parent gave it one or started it from a
// console; otherwise the line goes nowhere.
void WriteErrorLine(const std::string& line);

// Writes the line and an end of line to the standard output, as the line to
// the standard error.
void WriteOutputLine(const std::string& line);

// Whether the standard error is a terminal (a console), where a line that
// changes in place can be shown.
bool ErrorIsTerminal();
// On a terminal's standard error, replaces the line shown in place with the
// text (empty: clears it); elsewhere does nothing.
void ShowProgressLine(const std::string& text);

// The program's arguments after its name, as main received them, in UTF-8:
// on Windows from the wide command line, which spells every name a file may
// have.
std::vector<std::string> ProgramArguments(int argc, char** argv);
