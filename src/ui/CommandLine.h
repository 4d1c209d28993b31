#pragma once
// The program's command line: "Quorvel [FILE]". FILE is one argument that
// does not start with '-', or any one argument after "--"; the file manager's
// "Open with" and Windows' "Send to" start the program so.

#include <optional>
#include <string>
#include <vector>

inline constexpr char UsageLine[] = "Использование: Quorvel [ФАЙЛ]";

struct TCommandLine {
    // False: the command line is not of the program's form.
    bool Valid = true;
    // The file to hash at once.
    std::optional<std::string> FileName;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
