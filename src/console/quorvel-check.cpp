// The console verifier: "quorvel-check [--expect TEXT] FILE [FILE2]" checks
// the file as the window does (the checksum files beside it; a second file,
// compared with it or, when it is a checksum file that names it, read as its
// list; TEXT as if it were on the clipboard), prints the file's MD5 digest
// and one line per source in the window's words, and says by its exit code
// what they say together.

#include "CheckRun.h"
#include "Console.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The exit codes.
enum TExit : int {
    exAgrees = 0,       // every source that names the file agrees
    exDisagrees = 1,    // one disagrees
    exNotNamed = 2,     // nothing names the file
    exUnreadable = 3,   // the file cannot be read
    exUsage = 4,        // the command line is not of the program's form
};

const char* const Usage = "Использование: quorvel-check [--expect ТЕКСТ] ФАЙЛ [ФАЙЛ2]";

// The command line, or nothing when it is not of the program's form.
std::optional<TCheckRun> parse(const std::vector<std::string>& arguments)
{
    TCheckRun run;
    std::vector<std::string> files;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--expect") {
            if (i + 1 == arguments.size() || run.Expected)
                return std::nullopt;
            run.Expected = arguments[++i];
        } else if (options && argument.rfind("--expect=", 0) == 0) {
            if (run.Expected)
                return std::nullopt;
            run.Expected = argument.substr(9);
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            return std::nullopt;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty() || files.size() > 2)
        return std::nullopt;
    run.File = files[0];
    if (files.size() == 2)
        run.Second = files[1];
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<TCheckRun> run = parse(ProgramArguments(argc, argv));
    if (!run) {
        WriteErrorLine(Usage);
        return exUsage;
    }
    const TCheckOutcome outcome = RunCheck(*run, [](const std::string& text) { ShowProgressLine(text); });
    if (outcome.Md5.empty()) {
        WriteErrorLine("quorvel-check: " + run->File + ": " + outcome.Failure);
        return exUnreadable;
    }
    WriteOutputLine(outcome.Md5);
    for (const std::string& line : outcome.Lines)
        WriteOutputLine(line);
    if (!outcome.Judged)
        return exNotNamed;
    return outcome.Agrees ? exAgrees : exDisagrees;
}
