#include "ProcessThreads.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
        if (readName(task.path() / "comm") == name)
            ++count;
    }
    return error ? -1 : count;
}

int UnnamedThreadCountAwaiting(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = UnnamedThreadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = UnnamedThreadCount();
    }
    return count;
}
