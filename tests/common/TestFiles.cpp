/*
 * Converts paths between the layer's strings and the standard library's type, and builds on that
 * to make temporary folders and write files. TempDir keeps its path in the layer's form and
 * converts it back to remove the folder.
 */
#include "TestFiles.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

std::filesystem::path FsPath(const std::string& path)
{
#ifdef _WIN32
    // A char8_t string is taken as UTF-8; a plain one would be read in the system's narrow code
    // page.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

std::string LayerPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.native();
#endif
}

TempDir::TempDir()
{
    // Shared by all objects, so names differ within the process even if the random number repeats.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("quorvel-test-" + std::to_string(random()) + "-" + std::to_string(++counter));
        std::error_code error;
        // Returns false for a folder that already exists, so a leftover is never adopted and the
        // next name is tried.
        if (std::filesystem::create_directory(candidate, error)) {
            m_path = LayerPath(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FsPath(m_path), error);
}

std::string WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}
