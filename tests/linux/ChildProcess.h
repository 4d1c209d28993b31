#pragma once
// Another program, for the tests that need one: quorvel-testchild (see
// quorvel_testchild.cpp) or any other, started with posix_spawn (a fork of a
// process with threads would leave ThreadSanitizer refusing new ones), with
// its standard input and output on pipes.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    // Starts quorvel-testchild with these arguments.
    explicit ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {});
    // Starts the given program (argv[0] is its path).
    static ChildProcess Program(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    bool Send(const std::string& line);
    // The next line the child prints; empty when none came in time.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Closes its standard input and waits for its end; the wait status, or -1
    // when it did not end in time (it is then killed).
    int Finish(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Its wait status if it has ended by now, else -1.
    int Poll();
    // Where the kernel has it waiting ("wait_for_partner" for a FIFO open).
    std::string WaitChannel() const;

private:
    ChildProcess() = default;
    void start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment);

    pid_t m_pid = -1;
    int m_status = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    std::string m_pending;
};

// The output of a command run to its end (md5sum and the like).
std::string CommandOutput(const std::vector<std::string>& argv);
