#pragma once
// The tests' side of quorvel-testfs (see quorvel_testfs.cpp): mounts a fresh
// instance in a folder of its own, adds files, waits for what the file system
// reports, and lets held requests go. Unmounts when destroyed.

#include "TestFsContent.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct TestFsFile {
    std::string name;
    std::uint64_t length = 0;
    std::uint64_t reported = 0;
    std::uint32_t seed = 1;
    bool holdOpen = false;
    bool holdRead = false;
    std::uint64_t holdAt = 0;
    int slowMs = 0;
    bool interruptible = false;
    bool failRead = false;      // reads that reach failAt end with EIO
    std::uint64_t failAt = 0;
};

class TestFs {
public:
    // Mounts under the parent folder. When the system offers no FUSE (no
    // /dev/fuse, no right to mount), Available() is false and Reason() says
    // why; a test then skips.
    explicit TestFs(const std::string& parentFolder);
    ~TestFs();
    TestFs(const TestFs&) = delete;
    TestFs& operator=(const TestFs&) = delete;

    bool Available() const { return m_pid > 0; }
    const std::string& Reason() const { return m_reason; }
    std::string Path(const std::string& name) const { return m_mountPoint + "/" + name; }

    bool Add(const TestFsFile& file);
    bool Release(const std::string& name);
    // Waits until the file system has printed this event line (since it
    // started); each event line is counted once.
    bool WaitForEvent(const std::string& event, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool Seen(const std::string& event);

private:
    bool send(const std::string& line);
    bool readLines(std::chrono::milliseconds timeout);

    std::string m_folder;
    std::string m_mountPoint;
    std::string m_reason;
    pid_t m_pid = -1;
    int m_toFs = -1;
    int m_fromFs = -1;
    std::string m_pending;
    std::vector<std::string> m_events;
    std::vector<std::string> m_replies;
};
