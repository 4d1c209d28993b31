#pragma once
// The program's command line: "Quorvel [FILE [FILE2]]". Each file is an
// argument that does not start with '-', or any argument after "--"; the
// file manager's "Open with" and Windows' "Send to" start the program so.
// Two files are compared, or one checked against the other when it is a
// checksum file that names it.

#include <optional>
#include <string>
#include <vector>

inline constexpr char UsageLine[] = "Использование: Quorvel [ФАЙЛ [ФАЙЛ2]]";

struct TCommandLine {
    // False: the command line is not of the program's form.
    bool Valid = true;
    // The file to hash at once, and the second file given with it.
    std::optional<std::string> FileName;
    std::optional<std::string> SecondFileName;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
