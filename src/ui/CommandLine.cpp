#include "CommandLine.h"

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine line;
    if (arguments.empty())
        return line;
    // A name that starts with '-' could as well be a misspelt option; it is
    // taken for a file only after "--".
    if (arguments.size() == 1 && !arguments[0].starts_with('-'))
        line.FileName = arguments[0];
    else if (arguments.size() == 2 && arguments[0] == "--")
        line.FileName = arguments[1];
    else
        line.Valid = false;
    return line;
}
