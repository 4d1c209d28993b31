// The console verifier: "quorvel-check [--expect TEXT | --expect-file F] FILE
// [FILE2]" checks the file as the window does (the checksum files beside it;
// a second file, compared with it or, when it is a checksum file, read as its
// list; TEXT, or what the file F holds, as if it were on the clipboard: a
// page's digest, a copied list), prints the file's MD5 digest
// and one line per source in the window's words, and says by its exit code
// what they say together.

#include "CheckRun.h"
#include "Console.h"
#include "FileStream.h"

#include <cstdint>
#include <exception>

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

const char* const Usage = "Использование: quorvel-check [--expect ТЕКСТ | --expect-file Ф] ФАЙЛ [ФАЙЛ2]";

// A clipboard holds a page's text, not a download: what is larger is no
// text to take.
constexpr std::size_t ExpectFileLimit = 1 << 20;

// What the file holds, when it is a regular file of at most the limit.
std::optional<std::string> textOf(const std::string& path)
{
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        std::string text(ExpectFileLimit + 1, '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            const std::int32_t piece = stream.Read(text.data() + got, static_cast<std::int32_t>(text.size() - got));
            if (piece <= 0)
                break;
            got += static_cast<std::size_t>(piece);
        }
        if (got > ExpectFileLimit)
            return std::nullopt;
        text.resize(got);
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The command line, or nothing when it is not of the program's form.
std::optional<TCheckRun> parse(const std::vector<std::string>& arguments)
{
    struct : TCheckRun {
        std::optional<std::string> ExpectedFrom;
    } run;
    std::vector<std::string> files;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--expect") {
            if (i + 1 == arguments.size() || run.Expected || run.ExpectedFrom)
                return std::nullopt;
            run.Expected = arguments[++i];
        } else if (options && argument.rfind("--expect=", 0) == 0) {
            if (run.Expected || run.ExpectedFrom)
                return std::nullopt;
            run.Expected = argument.substr(9);
        } else if (options && argument == "--expect-file") {
            if (i + 1 == arguments.size() || run.Expected || run.ExpectedFrom)
                return std::nullopt;
            run.ExpectedFrom = arguments[++i];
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
    if (run.ExpectedFrom) {
        run.Expected = textOf(*run.ExpectedFrom);
        if (!run.Expected)
            return std::nullopt;
    }
    return static_cast<TCheckRun>(run);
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
