#pragma once
// Files for the tests: a temporary folder of their own, and paths as the layer
// takes them (UTF-8 std::string; file-system bytes on Linux).

#include <filesystem>
#include <string>

#ifdef _WIN32
inline constexpr char TestPathDelim = '\\';
#else
inline constexpr char TestPathDelim = '/';
#endif

// A new empty folder in the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a delimiter at its end.
    const std::string& Path() const { return m_path; }
    // A name inside the folder.
    std::string FilePath(const std::string& name) const { return m_path + TestPathDelim + name; }

private:
    std::string m_path;
};

// The path for the standard library, from the layer's form and back.
std::filesystem::path FsPath(const std::string& path);
std::string LayerPath(const std::filesystem::path& path);

// Writes the bytes into the file (made anew) and returns its path.
std::string WriteFile(const std::string& path, const std::string& bytes);
