#include "MessagePump.h"

#include <QCoreApplication>

#include <thread>

struct MainThreadSetup::State {
    QCoreApplication app;
    State(int& argc, char** argv) : app(argc, argv) {}
};

MainThreadSetup::MainThreadSetup(int& argc, char** argv) : m_state(std::make_unique<State>(argc, argv)) {}
MainThreadSetup::~MainThreadSetup() = default;

void ProcessPostedMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ProcessPostedMessages();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
