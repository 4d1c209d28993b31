/*
 * Turns file: URIs into local paths by text alone, without asking the file system.
 * FileUriListPaths cuts its list into lines and hands each one that is neither blank nor a comment
 * to FileUriPath, which strips scheme and host before decoding the rest. One refused line refuses
 * the whole list.
 */
#include "FileUri.h"

#include <cctype>

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> FileUriPath(const std::string& uri)
{
    if (!startsWithNoCase(uri, "file:"))
        return std::nullopt;
    std::string rest = uri.substr(5);
    if (rest.starts_with("//")) {
        const std::size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return std::nullopt;
        const std::string host = rest.substr(2, slash - 2);
        // The prefix test alone would also accept a longer host such as "localhosts", hence the
        // length.
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
            return std::nullopt;
        rest = rest.substr(slash);
    }
    // A relative reference names a file in no folder that the window knows.
    if (!rest.starts_with('/'))
        return std::nullopt;
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // Tested before decoding, so an escaped %3F or %23 still enters the path as a plain
        // character.
        if (c == '?' || c == '#' || c == '\0')
            return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        // Both digits must be there: in "/a%4" the percent is at 2, and 2 + 2 reaches the size 4.
        if (i + 2 >= rest.size())
            return std::nullopt;
        const int high = hexValue(rest[i + 1]);
        const int low = hexValue(rest[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

std::optional<std::vector<std::string>> FileUriListPaths(const std::string& list)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        // After a last line without a newline this lies past the size, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        std::optional<std::string> path = FileUriPath(line);
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}
