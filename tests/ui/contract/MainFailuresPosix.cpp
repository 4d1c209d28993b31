// The failed jobs that only a POSIX system has: a FIFO and a device, refused
// by what the name is before anything opens them (a FIFO's writer waiting
// for a reader stays waiting; opening a FIFO with none would block).

#include "MainScenario.h"

#include <sys/stat.h>

using namespace MainScenarios;

std::vector<FailureCase> MainScenarios::SystemFailureCases()
{
    return {
        {"a_fifo", "это не обычный файл",
         [](const TempDir& dir, FailureHold& hold) {
             const std::string fifo = dir.FilePath("fifo");
             if (::mkfifo(fifo.c_str(), 0600) != 0)
                 hold.skip = "no FIFO could be made here";
             return fifo;
         }},
        {"a_device", "это не обычный файл", [](const TempDir&, FailureHold&) { return std::string("/dev/null"); }},
    };
}
