/*
 * Runs a program with its standard input and output on pipes and talks to it in lines. start()
 * makes the pipes and spawns; Send writes into one, and ReadLine reads the other through
 * m_pending, which keeps what follows the line it returns. Poll, Finish and the destructor share
 * m_status, where -1 means not reaped yet. Finish closes the child's input, so Send has to come
 * before it, while ReadLine still works after it.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <utility>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using Clock = std::chrono::steady_clock;

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
{
    std::vector<std::string> argv = {QUORVEL_TESTCHILD};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    start(argv, extraEnvironment);
}

ChildProcess ChildProcess::Program(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment)
{
    ChildProcess child;
    child.start(argv, extraEnvironment);
    return child;
}

// The source is left with -1 for its pid and descriptors, so its destructor neither kills the
// child nor closes the pipes that now belong here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_status(other.m_status), m_toChild(std::exchange(other.m_toChild, -1)),
      m_fromChild(std::exchange(other.m_fromChild, -1)), m_pending(std::move(other.m_pending))
{
}

void ChildProcess::start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; holding a write end of its own
    // input, it would never see that input end. The dup2 copies below lose the flag.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        bool replaced = false;
        // Names are compared with their '=': "HOME=/root" and "HOME=/tmp" both give "HOME=", while
        // "HOMEDIR=" stays different.
        for (const std::string& extra : extraEnvironment)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
        if (!replaced)
            environment.push_back(entry);
    }
    for (const std::string& extra : extraEnvironment)
        if (extra.find('=') != std::string::npos && extra.back() != '=')
            environment.push_back(extra);  // "NAME=" alone removes NAME
    // posix_spawn takes mutable char pointers, so the strings are copied; args and environment
    // must not change once their pointers are taken.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The child starts with default signal actions: SIGPIPE kills it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec, so a signal blocked in the calling thread would otherwise
    // stay blocked in the child.
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags the signal set and mask above are ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_toChild = toChild[1];
    m_fromChild = fromChild[0];
    if (spawned == 0)
        m_pid = pid;
}

ChildProcess::~ChildProcess()
{
    // Only a child not yet reaped is killed: after that its pid may belong to another process.
    if (m_pid > 0 && m_status == -1) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
    }
    if (m_toChild >= 0)
        ::close(m_toChild);
    if (m_fromChild >= 0)
        ::close(m_fromChild);
}

bool ChildProcess::Send(const std::string& line)
{
    const std::string text = line + "\n";
    return m_toChild >= 0 && ::write(m_toChild, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout)
{
    // One deadline covers the whole call, however many chunks the line arrives in.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Stored lines come first, even with a zero timeout. A chunk "done 3\nrea" returns "done
        // 3" and leaves "rea" for the next call.
        const auto end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || m_fromChild < 0)
            return {};
        pollfd fd {m_fromChild, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char chunk[4096];
        const ssize_t got = ::read(m_fromChild, chunk, sizeof chunk);
        // At end of output an unfinished line stays in m_pending and is not returned.
        if (got <= 0)
            return {};
        m_pending.append(chunk, static_cast<std::size_t>(got));
    }
}

// The status is raw: exit code 3 gives 768, to be taken apart with WEXITSTATUS.
int ChildProcess::Poll()
{
    if (m_pid > 0 && m_status == -1) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
    }
    return m_status;
}

int ChildProcess::Finish(std::chrono::milliseconds timeout)
{
    if (m_toChild >= 0)
        ::close(std::exchange(m_toChild, -1));
    const auto deadline = Clock::now() + timeout;
    // A child that never started has no pid, so this returns -1 at once.
    while (Poll() == -1 && m_pid > 0) {
        if (Clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            // Stored so that the destructor leaves the reaped pid alone; this call returns -1, but
            // a later Poll gives the stored status.
            m_status = status;
            return -1;
        }
        ::usleep(1000);
    }
    return m_status;
}

std::string ChildProcess::WaitChannel() const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/wchan");
    std::string channel;
    std::getline(in, channel);
    return channel;
}

std::string CommandOutput(const std::vector<std::string>& argv)
{
    ChildProcess child = ChildProcess::Program(argv);
    std::string output;
    // ReadLine strips the newline, so it is put back here.
    for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine())
        output += line + "\n";
    child.Finish();
    return output;
}
