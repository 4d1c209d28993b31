#pragma once
// File-name and text helpers over 8-bit strings (file names are bytes here;
// UTF-8 on Windows).

#include <string>

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
inline constexpr char DriveDelim = ':';
// Where a path's folder part may end: after a delimiter or a drive ("C:a.txt").
inline constexpr char FolderEnds[] = "\\:";
#else
inline constexpr char PathDelim = '/';
inline constexpr char FolderEnds[] = "/";
#endif

// The folder part of a path: everything up to and including the last
// delimiter (on Windows also a drive's colon); empty when there is none.
std::string ExtractFilePath(const std::string& fileName);
// The name part of a path: everything after the folder part.
std::string ExtractFileName(const std::string& fileName);
// The path with a delimiter at its end; an empty path becomes the delimiter.
std::string IncludeTrailingPathDelimiter(const std::string& path);
// ASCII letters to lower case; other bytes stay as they are.
std::string LowerCase(const std::string& text);
