/*
 * Counts the tasks under /proc whose comm equals the process's own.
 */
#include "ProcessThreads.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string readName(const std::filesystem::path& comm)
{
    std::ifstream in(comm);
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

int UnnamedThreadCount()
{
    const std::string name = readName("/proc/self/comm");
    if (name.empty())
        return -1;
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        // A thread that ends during the walk reads as an empty name, which cannot match because
        // name is not empty here.
        if (readName(task.path() / "comm") == name)
            ++count;
    }
    return error ? -1 : count;
}
