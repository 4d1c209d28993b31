#pragma once
// A file that may not be read. Its permissions say so; on Linux a process
// running as root reads it all the same, through the capabilities that
// override file permissions, so those are lowered in the calling thread for
// the object's life. Threads started meanwhile inherit the lowered set,
// which is how a worker started inside the scope is denied as a user is.

#include <string>

class UnreadableFile {
public:
    // Writes the file at the path and takes away all its permissions (on
    // Windows: denies reading it to everyone through its security).
    explicit UnreadableFile(const std::string& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // Whether opening it for reading fails here (it does not where the
    // system cannot deny it, such as a file system without permissions):
    // a test that needs the denial skips otherwise, with Why().
    bool Denied() const { return m_denied; }
    const std::string& Why() const { return m_why; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_denied = false;
    std::string m_why;
#ifndef _WIN32
    bool m_lowered = false;
    unsigned m_savedEffective = 0;
#endif
};
