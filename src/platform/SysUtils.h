#pragma once
// File-name and text helpers over 8-bit strings (file names are bytes here).

#include <string>

inline constexpr char PathDelim = '/';

// The folder part of a path: everything up to and including the last
// delimiter; empty when there is none.
std::string ExtractFilePath(const std::string& fileName);
// The name part of a path: everything after the last delimiter.
std::string ExtractFileName(const std::string& fileName);
// The path with a delimiter at its end; an empty path becomes the delimiter.
std::string IncludeTrailingPathDelimiter(const std::string& path);
// ASCII letters to lower case; other bytes stay as they are.
std::string LowerCase(const std::string& text);
