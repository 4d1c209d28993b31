#include "Console.h"

#include <unistd.h>

void WriteErrorLine(const std::string& line)
{
    // One write, so that the line is not torn by another writer.
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;  // nobody listens: nothing to do about it
        done += static_cast<std::size_t>(n);
    }
}
