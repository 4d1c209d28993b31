#include "MessagePump.h"

#include "null/NullQueue.h"

// Without a toolkit the main thread is known from the start (the core
// records it before main) and the queue needs no application object.
struct MainThreadSetup::State {};

MainThreadSetup::MainThreadSetup(int&, char**) : m_state(std::make_unique<State>()) {}
MainThreadSetup::~MainThreadSetup() = default;

void ProcessPostedMessages()
{
    NullQueue::RunPending();
}

void WaitForPostedMessage(std::chrono::milliseconds timeout)
{
    NullQueue::WaitForTask(timeout);
}
