#include "Console.h"

#include <unistd.h>

#include <vector>

namespace {

void writeAll(int fd, const std::string& text)
{
    // One write where the system allows, so that the line is not torn by
    // another writer.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;  // nobody listens: nothing to do about it
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

void WriteErrorLine(const std::string& line)
{
    writeAll(STDERR_FILENO, line + '\n');
}

void WriteOutputLine(const std::string& line)
{
    writeAll(STDOUT_FILENO, line + '\n');
}

bool ErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void ShowProgressLine(const std::string& text)
{
    if (!ErrorIsTerminal())
        return;
    // Back to the line's start, the text, and the rest of the line cleared.
    writeAll(STDERR_FILENO, "\r" + text + "\x1b[K");
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // The names as the system gives them: bytes, UTF-8 where the user's
    // locale is.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
