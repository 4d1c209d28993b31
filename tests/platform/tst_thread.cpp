// The thread class and posted messages: where the end handler runs, self-freeing,
// Synchronize ordering, WaitFor's rules, priorities, and stop races.

#include "Messages.h"
#include "Thread.h"

#include "MessagePump.h"
#include "ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "TestWin32.h"
#else
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Collects the messages posted to its handle.
class Receiver {
public:
    Receiver() : handle(AllocateHWnd([this](TMessage& message) { received.push_back(message); })) {}
    ~Receiver() { DeallocateHWnd(handle); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    std::vector<TMessage> received;
    const HWND handle;
};

// A thread whose body is given as a function; counts its destruction.
class FnThread : public TThread {
public:
    explicit FnThread(std::function<void(FnThread&)> body, std::atomic<int>* destroyed = nullptr)
        : m_body(std::move(body)), m_destroyed(destroyed)
    {
    }
    ~FnThread() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    using TThread::Synchronize;
    using TThread::Terminated;

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(FnThread&)> m_body;
    std::atomic<int>* m_destroyed;
};

std::thread::id mainId()
{
    return std::this_thread::get_id();  // the tests run on the main thread
}

// The calling thread's priority as the system reports it, and the values the
// two priorities must give: the thread's own nice value on Linux, the thread
// priority level on Windows.
#ifdef _WIN32
int currentThreadPriority()
{
    return GetThreadPriority(GetCurrentThread());
}
constexpr int LowerValue = THREAD_PRIORITY_BELOW_NORMAL;  // -1
constexpr int NormalValue = THREAD_PRIORITY_NORMAL;       // 0
// Any thread may raise its priority back to normal.
bool mayStayLower()
{
    return false;
}
#else
int currentThreadPriority()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}
constexpr int LowerValue = 1;
constexpr int NormalValue = 0;
// Raising a nice value back needs privilege; without it the thread stays lower.
bool mayStayLower()
{
    return geteuid() != 0;
}
#endif

}  // namespace

class EndHandler : public ::testing::TestWithParam<bool> {};

TEST_P(EndHandler, RunsOnTheMainThreadAfterExecute)
{
    const bool throws = GetParam();
    std::atomic<bool> executeDone{false};
    FnThread thread([&](FnThread&) {
        executeDone = true;
        if (throws)
            throw std::runtime_error("worker failed");
    });
    int calls = 0;
    std::thread::id handlerThread;
    bool sawExecuteDone = false;
    TThread* sender = nullptr;
    thread.OnTerminate = [&](TThread* s) {
        ++calls;
        handlerThread = std::this_thread::get_id();
        sawExecuteDone = executeDone;
        sender = s;
    };
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return calls == 1; }));
    thread.WaitFor();
    ProcessPostedMessages();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handlerThread, mainId());
    EXPECT_TRUE(sawExecuteDone);
    EXPECT_EQ(sender, &thread);
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(bool(thread.FatalException()), throws);
    if (throws) {
        EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
    }
}

INSTANTIATE_TEST_SUITE_P(Thread, EndHandler, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ExecuteThrows" : "NormalEnd"; });

TEST(Thread, SelfFreeingThreadIsDeletedAfterItsEndAndLeavesNoThread)
{
    // Counted from inside the thread: by then any helper thread of the
    // runtime (the thread sanitizer's, for one) exists and stays.
    std::atomic<int> threadsWhileRunning{0};
    std::atomic<int> destroyed{0};
    bool handlerRan = false;
    int destroyedInHandler = -1;
    auto* thread = new FnThread([&](FnThread&) { threadsWhileRunning = UnnamedThreadCount(); }, &destroyed);
    thread->FreeOnTerminate = true;
    thread->OnTerminate = [&](TThread*) {
        destroyedInHandler = destroyed.load();  // freed after its end handler, not before
        handlerRan = true;
    };
    thread->Resume();
    ASSERT_TRUE(WaitUntil([&] { return destroyed.load() == 1; }));
    EXPECT_TRUE(handlerRan);
    EXPECT_EQ(destroyedInHandler, 0);
    ASSERT_GT(threadsWhileRunning.load(), 1);
    const int threadsAfter = threadsWhileRunning.load() - 1;
    EXPECT_EQ(UnnamedThreadCountAwaiting(threadsAfter), threadsAfter);
}

// A helper that a worker makes and waits for: its end needs nothing of the
// main thread, which here serves nothing at all while both run.
class HelperThread final : public TThread {
public:
    explicit HelperThread(std::atomic<bool>& ran) : TThread(THelper{}), m_ran(ran) {}

protected:
    void Execute() override { m_ran = true; }

private:
    std::atomic<bool>& m_ran;
};

TEST(Thread, AHelperEndsWhileTheMainThreadServesNothing)
{
    std::atomic<bool> helperRan{false};
    std::atomic<bool> joined{false};
    FnThread worker([&](FnThread&) {
        HelperThread helper(helperRan);
        helper.Resume();
        helper.WaitFor();
        joined = true;
    });
    worker.Resume();
    // No pumping: a helper whose end waited for the main thread would hold
    // its worker here for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!joined && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(joined);
    EXPECT_TRUE(helperRan);
    worker.WaitFor();
}

// A helper runs at its maker's priority from its first instruction, and is
// raised with it: the window raises a worker it stops, and the worker's
// helpers do its work.
class PriorityHelper final : public TThread {
public:
    PriorityHelper(std::atomic<int>& atStart, std::atomic<int>& later, std::atomic<bool>& raised)
        : TThread(THelper{}), m_atStart(atStart), m_later(later), m_raised(raised)
    {
    }

protected:
    void Execute() override
    {
        m_atStart = currentThreadPriority();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_raised && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_later = currentThreadPriority();
    }

private:
    std::atomic<int>& m_atStart;
    std::atomic<int>& m_later;
    std::atomic<bool>& m_raised;
};

TEST(Thread, AHelperFollowsItsMakersPriority)
{
    std::atomic<int> atStart{-100};
    std::atomic<int> later{-100};
    std::atomic<bool> made{false};
    std::atomic<bool> raised{false};
    TThreadPriority helperBefore = TThreadPriority::tpNormal;
    TThreadPriority helperAfter = TThreadPriority::tpLower;
    FnThread worker([&](FnThread&) {
        PriorityHelper helper(atStart, later, raised);
        helperBefore = helper.Priority();
        helper.Resume();
        made = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!raised && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        helper.WaitFor();
        helperAfter = helper.Priority();
    });
    worker.SetPriority(TThreadPriority::tpLower);
    worker.Resume();
    ASSERT_TRUE(WaitUntil([&] { return made.load() && atStart.load() != -100; }));
    worker.SetPriority(TThreadPriority::tpNormal);  // as the window does to a worker it stops
    raised = true;
    worker.WaitFor();
    EXPECT_EQ(helperBefore, TThreadPriority::tpLower);
    EXPECT_EQ(atStart.load(), LowerValue);
    if (!mayStayLower()) {
        EXPECT_EQ(later.load(), NormalValue);
    }
    EXPECT_EQ(helperAfter, TThreadPriority::tpNormal);
}

TEST(Thread, TerminateBeforeResumeSkipsExecute)
{
    bool executed = false;
    bool ended = false;
    FnThread thread([&](FnThread&) { executed = true; });
    thread.OnTerminate = [&](TThread*) { ended = true; };
    thread.Terminate();
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return ended; }));
    thread.WaitFor();
    EXPECT_FALSE(executed);
}

TEST(Thread, SynchronizeRunsAfterEverythingPostedBefore)
{
    Receiver receiver;
    constexpr int posted = 200;
    std::size_t seenWhenSynchronized = 0;
    std::thread::id syncThread;
    FnThread thread([&](FnThread& self) {
        for (int i = 0; i < posted; ++i)
            PostMessage(receiver.handle, WM_USER + 2, static_cast<WPARAM>(i), -i);
        self.Synchronize([&] {
            seenWhenSynchronized = receiver.received.size();
            syncThread = std::this_thread::get_id();
        });
    });
    bool ended = false;
    thread.OnTerminate = [&](TThread*) { ended = true; };
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return ended; }));
    thread.WaitFor();
    EXPECT_EQ(seenWhenSynchronized, std::size_t(posted));
    EXPECT_EQ(syncThread, mainId());
    ASSERT_EQ(receiver.received.size(), std::size_t(posted));
    for (int i = 0; i < posted; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(receiver.received[i].Msg, WM_USER + 2);
        EXPECT_EQ(receiver.received[i].WParam, WPARAM(i));
        EXPECT_EQ(receiver.received[i].LParam, LPARAM(-i));
    }
}

TEST(Thread, SynchronizeRethrowsInTheWorker)
{
    bool caught = false;
    FnThread thread([&](FnThread& self) {
        try {
            self.Synchronize([] { throw std::logic_error("on the main thread"); });
        } catch (const std::logic_error&) {
            caught = true;
        }
    });
    thread.Resume();
    thread.WaitFor();
    EXPECT_TRUE(caught);
    EXPECT_FALSE(thread.FatalException());
}

TEST(Thread, SynchronizeOnTheMainThreadRunsAtOnce)
{
    FnThread thread([](FnThread&) {});
    bool ran = false;
    thread.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Thread, WaitForServesSynchronizeButNoPostedMessage)
{
    Receiver receiver;
    bool synchronized = false;
    bool endHandlerRan = false;
    FnThread thread([&](FnThread& self) {
        PostMessage(receiver.handle, WM_USER + 2, 7, 0);
        self.Synchronize([&] { synchronized = true; });
        PostMessage(receiver.handle, WM_USER + 2, 8, 0);
    });
    thread.OnTerminate = [&](TThread*) { endHandlerRan = true; };
    thread.Resume();
    thread.WaitFor();  // no message loop runs here: only the requests are served
    EXPECT_TRUE(synchronized);
    EXPECT_TRUE(endHandlerRan);
    EXPECT_TRUE(receiver.received.empty());
    ProcessPostedMessages();
    ASSERT_EQ(receiver.received.size(), std::size_t(2));
    EXPECT_EQ(receiver.received[0].WParam, WPARAM(7));
    EXPECT_EQ(receiver.received[1].WParam, WPARAM(8));
}

#ifdef _WIN32
// A thread that sends (not posts) a message to a window of the main thread
// waits until the main thread handles it. WaitFor handles such messages, as
// Windows expects of a waiting thread, so the two never deadlock; posted
// messages still stay queued.
TEST(Thread, WaitForHandlesMessagesSentByOtherThreads)
{
    Receiver receiver;
    LRESULT sendResult = -1;
    FnThread thread([&](FnThread&) {
        PostMessage(receiver.handle, WM_USER + 2, 1, 0);
        sendResult = SendMessageW(receiver.handle, WM_USER + 3, 2, 0);
    });
    thread.Resume();
    thread.WaitFor();
    EXPECT_EQ(sendResult, 0);
    ASSERT_EQ(receiver.received.size(), std::size_t(1));
    EXPECT_EQ(receiver.received[0].Msg, WM_USER + 3);  // the sent one, handled inside WaitFor
    ProcessPostedMessages();
    ASSERT_EQ(receiver.received.size(), std::size_t(2));
    EXPECT_EQ(receiver.received[1].Msg, WM_USER + 2);  // the posted one, only now
}
#endif

TEST(Thread, WaitForOnANeverStartedThreadReturns)
{
    bool executed = false;
    {
        FnThread thread([&](FnThread&) { executed = true; });
        EXPECT_EQ(thread.WaitFor(), 0);
    }
    EXPECT_FALSE(executed);
}

TEST(Thread, PriorityIsTheThreadsOwn)
{
    std::atomic<int> stage{0};
    std::atomic<int> atStart{-100};
    std::atomic<int> later{-100};
    FnThread thread([&](FnThread&) {
        atStart = currentThreadPriority();
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        later = currentThreadPriority();
    });
    thread.SetPriority(TThreadPriority::tpLower);
    EXPECT_EQ(thread.Priority(), TThreadPriority::tpLower);
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return stage.load() == 1; }));
    EXPECT_EQ(atStart.load(), LowerValue);
    EXPECT_EQ(currentThreadPriority(), NormalValue);  // the main thread keeps its own

    thread.SetPriority(TThreadPriority::tpNormal);
    stage = 2;
    thread.WaitFor();
    EXPECT_EQ(thread.Priority(), TThreadPriority::tpNormal);
    if (mayStayLower()) {
        EXPECT_TRUE(later.load() == NormalValue || later.load() == LowerValue) << later.load();
    } else {
        EXPECT_EQ(later.load(), NormalValue);
    }
}

// The main window's way of stopping a worker, raced against the worker's end
// at random moments: once the window has cleared the end handler and the
// self-freeing, the worker must do neither, whatever point it has reached.
TEST(Thread, ClearedEndHandlerAndSelfFreeingAreObeyedInRaces)
{
    std::mt19937 random(12345);
    std::atomic<int> destroyed{0};
    int endHandlerCalls = 0;
    int stops = 0;
    int lateEndHandlerCalls = 0;
    int synchronizedCalls = 0;
    constexpr int rounds = 3000;

    for (int round = 0; round < rounds; ++round) {
        FnThread* running = nullptr;
        bool stopped = false;
        // Most rounds race at random; which side wins depends on the
        // machine's scheduling, so every third round the worker is let end on
        // its own and in every third one it waits for the stop, and both
        // outcomes occur on any machine.
        enum class Outcome { race, ends, stopped } const outcome =
            round % 3 == 1 ? Outcome::ends : round % 3 == 2 ? Outcome::stopped : Outcome::race;
        const int work = std::uniform_int_distribution<int>(0, 2000)(random);
        auto* thread = new FnThread(
            [work, outcome, &synchronizedCalls](FnThread& self) {
                volatile int sink = 0;
                for (int i = 0; i < work && !self.Terminated(); ++i)
                    sink = sink + i;
                while (outcome == Outcome::stopped && !self.Terminated())
                    std::this_thread::yield();
                if (!self.Terminated())
                    self.Synchronize([&synchronizedCalls] { ++synchronizedCalls; });
            },
            &destroyed);
        running = thread;
        thread->FreeOnTerminate = true;
        thread->OnTerminate = [&](TThread*) {
            if (stopped)
                ++lateEndHandlerCalls;
            ++endHandlerCalls;
            running = nullptr;
        };
        thread->SetPriority(TThreadPriority::tpLower);
        thread->Resume();

        // Let the main thread serve requests for a random while, as a window
        // that keeps working until the user clicks "stop".
        const int spins = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < spins && running; ++i) {
            ProcessPostedMessages();
            if (random() % 2)
                std::this_thread::yield();
        }
        if (outcome == Outcome::ends) {
            ASSERT_TRUE(WaitUntil([&] { return running == nullptr; })) << "round " << round;
        }
        if (running) {
            const int destroyedBefore = destroyed.load();
            running->SetPriority(TThreadPriority::tpNormal);
            running->FreeOnTerminate = false;
            running->OnTerminate = nullptr;
            stopped = true;
            running->Terminate();
            running->WaitFor();
            ProcessPostedMessages();
            ASSERT_EQ(destroyed.load(), destroyedBefore) << "round " << round << ": it freed itself";
            delete running;
            ++stops;
        } else {
            // It ended on its own: freed by the thread class, now or a moment later.
            ASSERT_TRUE(WaitUntil([&] { return destroyed.load() == round + 1; })) << "round " << round;
        }
        ASSERT_EQ(destroyed.load(), round + 1) << "round " << round;
    }
    EXPECT_EQ(lateEndHandlerCalls, 0);
    EXPECT_EQ(endHandlerCalls + stops, rounds);
    EXPECT_TRUE(stops > 0 && endHandlerCalls > 0) << "both outcomes must occur for the race to mean anything";
    EXPECT_GT(synchronizedCalls, 0);
}

TEST(Messages, PostToNoUnknownOrReleasedHandleFails)
{
    EXPECT_FALSE(PostMessage(0, WM_USER + 1, 0, 0));
    HWND released = 0;
    {
        Receiver receiver;
        released = receiver.handle;
        ASSERT_NE(released, HWND(0));
        EXPECT_TRUE(PostMessage(released, WM_USER + 1, 0, 0));
        ProcessPostedMessages();
        EXPECT_EQ(receiver.received.size(), std::size_t(1));
    }
    EXPECT_FALSE(PostMessage(released, WM_USER + 1, 0, 0));
    // A posting with no window must not land in the thread's own queue either.
    ProcessPostedMessages();
}

TEST(Messages, ReleasingAHandleDropsQueuedMessages)
{
    Receiver receiver;
    Receiver other;
    ASSERT_TRUE(PostMessage(receiver.handle, WM_USER + 2, 1, 0));
    ASSERT_TRUE(PostMessage(other.handle, WM_USER + 2, 2, 0));
    DeallocateHWnd(receiver.handle);
    ProcessPostedMessages();
    EXPECT_TRUE(receiver.received.empty());
    ASSERT_EQ(other.received.size(), std::size_t(1));  // others' messages stay
    EXPECT_EQ(other.received[0].WParam, WPARAM(2));
}

TEST(Messages, AMethodMayReleaseItsOwnHandle)
{
    std::vector<WPARAM> seen;
    HWND handle = 0;
    handle = AllocateHWnd([&](TMessage& message) {
        seen.push_back(message.WParam);
        DeallocateHWnd(handle);
        seen.push_back(message.WParam + 100);  // still running after the release
    });
    ASSERT_TRUE(PostMessage(handle, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessage(handle, WM_USER + 1, 2, 0));
    ProcessPostedMessages();
    EXPECT_EQ(seen, (std::vector<WPARAM>{1, 101}));  // the second message went with the handle
    EXPECT_FALSE(PostMessage(handle, WM_USER + 1, 3, 0));
}
