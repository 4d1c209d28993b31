// The thread class and posted messages: where the end handler runs, self-freeing,
// Synchronize ordering, WaitFor's rules, and stop races.

#include "Messages.h"
#include "Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <atomic>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Collects the messages posted to it.
class Receiver : public QObject {
public:
    Receiver() : handle(AllocateHWnd(this)) {}
    ~Receiver() override { DeallocateHWnd(handle); }
    bool event(QEvent* e) override
    {
        if (e->type() != TMessageEvent::eventType())
            return QObject::event(e);
        received.push_back(static_cast<TMessageEvent*>(e)->Message);
        return true;
    }
    const HWND handle;
    std::vector<TMessage> received;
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
    return std::this_thread::get_id();  // the test functions run on the main thread
}

}  // namespace

class TstThread : public QObject {
    Q_OBJECT

private slots:
    void endHandlerRunsOnMainThreadAfterExecute_data();
    void endHandlerRunsOnMainThreadAfterExecute();
    void selfFreeingThreadIsDeletedAfterItsEnd();
    void terminateBeforeResumeSkipsExecute();
    void synchronizeRunsAfterEverythingPostedBefore();
    void synchronizeRethrowsInTheWorker();
    void waitForServesSynchronizeButNoPostedMessage();
    void waitForOnANeverStartedThreadReturns();
    void priorityIsTheThreadsOwnNiceValue();
    void clearedEndHandlerAndSelfFreeingAreObeyedInRaces();
    void postMessageToUnknownOrReleasedHandleFails();
    void releasingAHandleDropsQueuedMessages();
};

void TstThread::endHandlerRunsOnMainThreadAfterExecute_data()
{
    QTest::addColumn<bool>("throws");
    QTest::newRow("normal end") << false;
    QTest::newRow("Execute throws") << true;
}

void TstThread::endHandlerRunsOnMainThreadAfterExecute()
{
    QFETCH(bool, throws);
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
    QTRY_COMPARE(calls, 1);
    thread.WaitFor();
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    QVERIFY(handlerThread == mainId());
    QVERIFY(sawExecuteDone);
    QCOMPARE(sender, &thread);
    QVERIFY(thread.Finished());
    QCOMPARE(bool(thread.FatalException()), throws);
    if (throws)
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(thread.FatalException()));
}

void TstThread::selfFreeingThreadIsDeletedAfterItsEnd()
{
    std::atomic<int> destroyed{0};
    bool handlerRan = false;
    auto* thread = new FnThread([](FnThread&) {}, &destroyed);
    thread->FreeOnTerminate = true;
    thread->OnTerminate = [&](TThread*) {
        QCOMPARE(destroyed.load(), 0);  // freed after its end handler, not before
        handlerRan = true;
    };
    thread->Resume();
    QTRY_COMPARE(destroyed.load(), 1);
    QVERIFY(handlerRan);
}

void TstThread::terminateBeforeResumeSkipsExecute()
{
    bool executed = false;
    bool ended = false;
    FnThread thread([&](FnThread&) { executed = true; });
    thread.OnTerminate = [&](TThread*) { ended = true; };
    thread.Terminate();
    thread.Resume();
    QTRY_VERIFY(ended);
    thread.WaitFor();
    QVERIFY(!executed);
}

void TstThread::synchronizeRunsAfterEverythingPostedBefore()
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
    QTRY_VERIFY(ended);
    thread.WaitFor();
    QCOMPARE(seenWhenSynchronized, std::size_t(posted));
    QVERIFY(syncThread == mainId());
    for (int i = 0; i < posted; ++i) {
        QCOMPARE(receiver.received[i].Msg, WM_USER + 2);
        QCOMPARE(receiver.received[i].WParam, WPARAM(i));
        QCOMPARE(receiver.received[i].LParam, LPARAM(-i));
    }
}

void TstThread::synchronizeRethrowsInTheWorker()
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
    QVERIFY(caught);
    QVERIFY(!thread.FatalException());
}

void TstThread::waitForServesSynchronizeButNoPostedMessage()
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
    thread.WaitFor();  // no event loop runs here: only the requests are served
    QVERIFY(synchronized);
    QVERIFY(endHandlerRan);
    QVERIFY(receiver.received.empty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(receiver.received.size(), std::size_t(2));
    QCOMPARE(receiver.received[0].WParam, WPARAM(7));
    QCOMPARE(receiver.received[1].WParam, WPARAM(8));
}

void TstThread::waitForOnANeverStartedThreadReturns()
{
    bool executed = false;
    {
        FnThread thread([&](FnThread&) { executed = true; });
        QCOMPARE(thread.WaitFor(), 0);
    }
    QVERIFY(!executed);
}

void TstThread::priorityIsTheThreadsOwnNiceValue()
{
    std::atomic<int> stage{0};
    std::atomic<int> niceAtStart{-100};
    std::atomic<int> niceLater{-100};
    FnThread thread([&](FnThread&) {
        errno = 0;
        niceAtStart = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        niceLater = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    });
    thread.SetPriority(TThreadPriority::tpLower);
    QCOMPARE(thread.Priority(), TThreadPriority::tpLower);
    thread.Resume();
    QTRY_COMPARE(stage.load(), 1);
    QCOMPARE(niceAtStart.load(), 1);
    QCOMPARE(getpriority(PRIO_PROCESS, 0), 0);  // the main thread keeps its own

    thread.SetPriority(TThreadPriority::tpNormal);
    stage = 2;
    thread.WaitFor();
    QCOMPARE(thread.Priority(), TThreadPriority::tpNormal);
    // Raising a nice value back needs privilege; without it the thread stays lower.
    if (geteuid() == 0)
        QCOMPARE(niceLater.load(), 0);
    else
        QVERIFY(niceLater.load() == 0 || niceLater.load() == 1);
}

// The main window's way of stopping a worker, raced against the worker's end
// at random moments: once the window has cleared the end handler and the
// self-freeing, the worker must do neither, whatever point it has reached.
void TstThread::clearedEndHandlerAndSelfFreeingAreObeyedInRaces()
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
        const int work = std::uniform_int_distribution<int>(0, 2000)(random);
        auto* thread = new FnThread(
            [work, &synchronizedCalls](FnThread& self) {
                volatile int sink = 0;
                for (int i = 0; i < work && !self.Terminated(); ++i)
                    sink = sink + i;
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
            QCoreApplication::processEvents();
            if (random() % 2)
                std::this_thread::yield();
        }
        if (running) {
            const int destroyedBefore = destroyed.load();
            running->SetPriority(TThreadPriority::tpNormal);
            running->FreeOnTerminate = false;
            running->OnTerminate = nullptr;
            stopped = true;
            running->Terminate();
            running->WaitFor();
            QCoreApplication::processEvents();
            QCOMPARE(destroyed.load(), destroyedBefore);  // it did not free itself
            delete running;
            ++stops;
        } else {
            // It ended on its own: freed by the thread class, now or a moment later.
            QTRY_COMPARE(destroyed.load(), round + 1);
        }
        QCOMPARE(destroyed.load(), round + 1);
    }
    QCOMPARE(lateEndHandlerCalls, 0);
    QCOMPARE(endHandlerCalls + stops, rounds);
    QVERIFY2(stops > 0 && endHandlerCalls > 0, "both outcomes must occur for the race to mean anything");
    QVERIFY(synchronizedCalls > 0);
}

void TstThread::postMessageToUnknownOrReleasedHandleFails()
{
    QVERIFY(!PostMessage(0, WM_USER + 1, 0, 0));
    HWND released = 0;
    {
        Receiver receiver;
        released = receiver.handle;
        QVERIFY(PostMessage(released, WM_USER + 1, 0, 0));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(receiver.received.size(), std::size_t(1));
    }
    QVERIFY(!PostMessage(released, WM_USER + 1, 0, 0));
}

void TstThread::releasingAHandleDropsQueuedMessages()
{
    Receiver receiver;
    QVERIFY(PostMessage(receiver.handle, WM_USER + 2, 1, 0));
    DeallocateHWnd(receiver.handle);
    QCoreApplication::sendPostedEvents();
    QVERIFY(receiver.received.empty());
}

QTEST_GUILESS_MAIN(TstThread)
#include "tst_thread.moc"
