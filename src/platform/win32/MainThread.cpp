// The main thread under Win32: the thread that started the program, recorded
// before main runs; Synchronize requests wake it with a message posted to a
// hidden message-only window of its own, behind whatever was posted before.

#include "MainThread.h"

#include "WinApi.h"

#include <pthread.h>

namespace {

constexpr UINT WakeUpMessage = WM_APP + 1;  // wParam: the request's id

LRESULT CALLBACK wakeUpProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WakeUpMessage) {
        MainThread::ServeWakeUp(static_cast<std::uint64_t>(wParam));
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

// Made during static initialisation, on the thread that runs main.
class MainThreadState {
public:
    MainThreadState() : threadId(GetCurrentThreadId())
    {
        // Set before anything is queued: WaitFor looks at it once it wakes.
        requestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = wakeUpProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuorvelMainThreadWakeUp";
        const ATOM atom = RegisterClassExW(&windowClass);
        window = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
    }
    ~MainThreadState()
    {
        if (window && GetCurrentThreadId() == threadId)
            DestroyWindow(window);
        if (requestEvent)
            CloseHandle(requestEvent);
    }
    MainThreadState(const MainThreadState&) = delete;
    MainThreadState& operator=(const MainThreadState&) = delete;

    const DWORD threadId;
    HANDLE requestEvent = nullptr;  // set whenever a request is queued
    HWND window = nullptr;
};

const MainThreadState state;

}  // namespace

bool MainThread::IsCurrent()
{
    return GetCurrentThreadId() == state.threadId;
}

void MainThread::PostWakeUp(std::uint64_t requestId)
{
    SetEvent(state.requestEvent);
    if (state.window)
        PostMessageW(state.window, WakeUpMessage, static_cast<WPARAM>(requestId), 0);
}

void MainThread::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                      const std::function<bool()>& ready, std::thread& thread)
{
    // The thread's end and a queued request are the two things that make
    // ready() change. Messages that other threads send to the main thread's
    // windows are handled meanwhile, as SendMessage expects of a waiting
    // thread; posted messages stay queued.
    const HANDLE handles[2] = {static_cast<HANDLE>(pthread_gethandle(thread.native_handle())), state.requestEvent};
    while (!ready()) {
        lock.unlock();
        const DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0 + 2) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        lock.lock();
    }
}
