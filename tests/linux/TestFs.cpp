/*
 * Drives a file system process, mounted in a temporary folder, through pipes on its standard input
 * and output. The constructor spawns it and waits for its first reply; from then on a positive
 * m_pid means mounted, and send refuses to work without it. readLines sorts the output into
 * m_replies, from which send takes one per command, and m_events, which Seen and WaitForEvent
 * search. Output is read only inside these calls and nothing is locked, so use it from one thread
 * at a time.
 */
#include "TestFs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Each early return leaves m_pid at -1 and a text in m_reason; the destructor then clears up
// whatever was already stored in the members.
TestFs::TestFs(const std::string& parentFolder)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_reason = "no usable /dev/fuse: " + std::string(std::strerror(errno));
        return;
    }
    std::string folder = parentFolder + "/testfs-XXXXXX";
    // mkdtemp writes the final name over the X's in place. m_folder is set only after success, so
    // an empty one tells the destructor that there is nothing to remove.
    if (!::mkdtemp(folder.data())) {
        m_reason = "cannot make a folder under " + parentFolder;
        return;
    }
    m_folder = folder;
    m_mountPoint = m_folder + "/mnt";
    ::mkdir(m_mountPoint.c_str(), 0755);

    // posix_spawn, not fork: ThreadSanitizer refuses new threads to a process
    // that forked while it had threads.
    int toFs[2];
    int fromFs[2];
    if (::pipe2(toFs, O_CLOEXEC) != 0 || ::pipe2(fromFs, O_CLOEXEC) != 0) {
        m_reason = "no pipes";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toFs[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromFs[1], STDOUT_FILENO);
    std::string program = QUORVEL_TESTFS;
    std::string mountPoint = m_mountPoint;
    char* argv[] = {program.data(), mountPoint.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toFs[0]);
    ::close(fromFs[1]);
    // Stored before the spawn result is checked, so the destructor closes them in either case.
    m_toFs = toFs[1];
    m_fromFs = fromFs[0];
    if (spawned != 0) {
        // posix_spawn returns the error number itself, hence no errno here.
        m_reason = "cannot start " + program + ": " + std::strerror(spawned);
        return;
    }
    m_pid = pid;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // readLines returns false once the output has ended, so a process that dies early does not
    // cost the full ten seconds.
    while (m_replies.empty() && Clock::now() < deadline
           && readLines(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
    }
    const std::string first = m_replies.empty() ? std::string("no answer") : m_replies.front();
    if (first != "ready") {
        m_reason = "cannot mount a FUSE file system: " + first;
        ::close(m_toFs);
        // With its input closed the process ends, if it has not already, and can be reaped; the
        // pid of -1 then marks the file system as unavailable.
        m_toFs = -1;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return;
    }
    // "ready" is dropped, or send would take it for the answer to the first command.
    m_replies.erase(m_replies.begin());
}

TestFs::~TestFs()
{
    if (m_pid > 0) {
        send("quit");
        ::close(m_toFs);
        m_toFs = -1;
        // It unmounts and ends at once; one that does not is ended.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        // waitpid gives 0 while the process still runs. It has to be gone and the mount detached
        // before the folders can be removed below.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            ::usleep(1000);
        }
        ::umount2(m_mountPoint.c_str(), MNT_DETACH);  // in case it could not
    }
    if (m_toFs >= 0)
        ::close(m_toFs);
    if (m_fromFs >= 0)
        ::close(m_fromFs);
    if (!m_folder.empty()) {
        ::rmdir(m_mountPoint.c_str());
        ::rmdir(m_folder.c_str());
    }
}

// False means that no more output can come. A mere timeout gives true, so callers check their own
// deadline or poll first.
bool TestFs::readLines(std::chrono::milliseconds timeout)
{
    pollfd fd {m_fromFs, POLLIN, 0};
    // The deadline can pass between the caller's check and its subtraction; a negative timeout
    // would make poll wait forever.
    const int ready = ::poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(0, timeout.count())));
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    char chunk[4096];
    const ssize_t got = ::read(m_fromFs, chunk, sizeof chunk);
    if (got <= 0)
        return false;
    m_pending.append(chunk, static_cast<std::size_t>(got));
    std::size_t end;
    // One chunk may hold several lines, or end inside one, whose start then waits in m_pending.
    while ((end = m_pending.find('\n')) != std::string::npos) {
        const std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        // Replies are known by their wording alone: "error no file a" is a reply, "held-open a" an
        // event.
        if (line == "ok" || line == "ready" || line.rfind("error", 0) == 0)
            m_replies.push_back(line);
        else
            m_events.push_back(line);
    }
    return true;
}

bool TestFs::send(const std::string& line)
{
    if (m_pid <= 0)
        return false;
    const std::string text = line + "\n";
    if (::write(m_toFs, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return false;
    // The process leaves without answering "quit", so there is no reply to wait for.
    if (line == "quit")
        return true;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (m_replies.empty() && Clock::now() < deadline
           && readLines(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
    }
    if (m_replies.empty())
        return false;
    // Events that came in before the reply stay in m_events. The text of an error reply is
    // dropped; the caller just gets false.
    const std::string reply = m_replies.front();
    m_replies.erase(m_replies.begin());
    return reply == "ok";
}

bool TestFs::Add(const TestFsFile& file)
{
    // Spaces separate the fields, so a name must not contain one. Name "a", length 10, reported 4,
    // seed 1 and a hold at 0 give "file a 10 4 1 hold-at 0".
    std::string line = "file " + file.name + " " + std::to_string(file.length) + " " + std::to_string(file.reported)
                       + " " + std::to_string(file.seed);
    if (file.holdOpen)
        line += " hold-open";
    // A flag of its own decides this, since 0 is a valid offset to hold at.
    if (file.holdRead)
        line += " hold-at " + std::to_string(file.holdAt);
    if (file.slowMs > 0)
        line += " slow " + std::to_string(file.slowMs);
    if (file.failRead)
        line += " fail-at " + std::to_string(file.failAt);
    if (file.interruptible)
        line += " interruptible";
    return send(line);
}

bool TestFs::Release(const std::string& name)
{
    return send("release " + name);
}

bool TestFs::Seen(const std::string& event)
{
    // Takes in whatever has arrived, without waiting.
    pollfd fd {m_fromFs, POLLIN, 0};
    // The poll ends this loop when nothing is waiting; readLines alone would go on returning true.
    // The event found is not removed, unlike in WaitForEvent.
    while (::poll(&fd, 1, 0) > 0 && readLines(std::chrono::milliseconds(0))) {
    }
    return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
}

bool TestFs::WaitForEvent(const std::string& event, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto it = std::find(m_events.begin(), m_events.end(), event);
        if (it != m_events.end()) {
            // Removing just one match lets two "opened a" lines satisfy two waits.
            m_events.erase(it);
            return true;
        }
        // Stored events were searched first, so a zero timeout can still succeed, but it reads
        // nothing new.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !readLines(left))
            return false;
    }
}
