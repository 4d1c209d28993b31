#include "FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include <filesystem>

bool IsRegularFile(const std::string& fileName)
{
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExpandFileName(const std::string& fileName)
{
    if (fileName.empty() || fileName.front() == '/')
        return fileName;
    // Bytes as they are: a name that is not UTF-8 stays the file's name. A
    // current folder that is gone leaves the name relative, and its job then
    // says that the file is not found.
    std::error_code error;
    std::string path = std::filesystem::current_path(error).native();
    if (error || path.empty())
        return fileName;
    if (path.back() != '/')
        path += '/';
    return path + fileName;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
}
