#pragma once
// Questions about a path that the windows ask before they hand it on.

#include <string>
#include <vector>

// Whether the path names an existing regular file, following symbolic links
// (a link to a regular file counts; a folder, a device or a pipe does not).
bool IsRegularFile(const std::string& fileName);

// The name as an absolute path: a relative one is taken from the current
// folder, as a name typed in a terminal means.
std::string ExpandFileName(const std::string& fileName);

// The names in a folder, without "." and "..", in no set order; none when it
// cannot be listed. Listing opens only the folder, none of its entries.
std::vector<std::string> FolderEntries(const std::string& folder);
