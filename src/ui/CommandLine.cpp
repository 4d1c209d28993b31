#include "CommandLine.h"

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine line;
    // A name that starts with '-' could as well be a misspelt option; it is
    // taken for a file only after "--".
    std::vector<std::string> files;
    bool optionsEnded = false;
    std::size_t filesAfterDashes = 0;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.starts_with('-'))
            line.Valid = false;
        files.push_back(argument);
        filesAfterDashes += optionsEnded;
    }
    // "--" says that files follow: one alone names none.
    if (files.size() > 2 || (optionsEnded && filesAfterDashes == 0))
        line.Valid = false;
    if (!line.Valid)
        return line;
    if (!files.empty())
        line.FileName = files[0];
    if (files.size() == 2)
        line.SecondFileName = files[1];
    return line;
}
