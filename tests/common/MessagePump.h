#pragma once
// Serving the main thread from a test: what the program's message loop does,
// in small steps the test controls.

#include <chrono>
#include <functional>
#include <memory>

// The main thread's set-up for the platform (its application object); one per
// test program, made by the suites' entry before any test runs.
class MainThreadSetup {
public:
    MainThreadSetup(int& argc, char** argv);
    ~MainThreadSetup();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Handles every message posted to the main thread so far (Synchronize
// requests among them) and returns.
void ProcessPostedMessages();

// Returns once a message is posted to the main thread or the time is up,
// whichever comes first (possibly earlier); handles nothing.
void WaitForPostedMessage(std::chrono::milliseconds timeout);

// Handles posted messages until the condition holds or the time is up;
// returns the condition's last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
