/*
 * Splits paths and adjusts text without touching the file system; both Extract functions cut at
 * the same nameStart, so their results joined give the path back.
 */
#include "SysUtils.h"

namespace {

std::string::size_type nameStart(const std::string& fileName)
{
    const auto pos = fileName.find_last_of(FolderEnds);
    // "a/b.txt" has its slash at 1, so the name starts at 2.
    return pos == std::string::npos ? 0 : pos + 1;
}

}  // namespace

std::string ExtractFilePath(const std::string& fileName)
{
    return fileName.substr(0, nameStart(fileName));
}

std::string ExtractFileName(const std::string& fileName)
{
    return fileName.substr(nameStart(fileName));
}

std::string IncludeTrailingPathDelimiter(const std::string& path)
{
    if (!path.empty() && path.back() == PathDelim)
        return path;
    return path + PathDelim;
}

std::string LowerCase(const std::string& text)
{
    std::string result = text;
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}
