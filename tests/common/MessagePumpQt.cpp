#include "MessagePump.h"

#include <QCoreApplication>

#include <algorithm>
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

void WaitForPostedMessage(std::chrono::milliseconds timeout)
{
    // Qt has no wait for the next posted event outside its loop; a short
    // sleep keeps a waiting test from spinning.
    std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(1)));
}
