/*
 * Tests for a regular file through symbolic links; failures give false.
 */
#include "FileSystem.h"

#include <sys/stat.h>

bool IsRegularFile(const std::string& fileName)
{
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
