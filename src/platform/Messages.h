#pragma once
// Posted window messages: a worker thread hands a small message to a receiver
// that lives on the main thread, without waiting for it to be handled.
// A handle stands for a receiver until it is released; posting to a released
// or unknown handle fails quietly, as posting to a destroyed window does.

#include <cstdint>
#include <functional>

// The handle type is Windows' own (a pointer to an incomplete struct), so that
// the Win32 backend passes real window handles through it unchanged. 0 (or
// nullptr) is no window.
struct HWND__;
using HWND = HWND__*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr UINT WM_USER = 0x0400;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

// What a receiver does with each message that reaches it.
using TWndMethod = std::function<void(TMessage&)>;

// Gives the method a handle of its own: the messages posted to the handle are
// handed to the method, one at a time and in the order they were posted, on
// the thread that called AllocateHWnd (the main thread), when that thread
// handles its queue. Message numbers below WM_USER belong to the system and
// may not reach the method.
HWND AllocateHWnd(TWndMethod method);
// Releases the handle on the thread that allocated it; messages still queued
// for it are dropped. The method may release its own handle.
void DeallocateHWnd(HWND handle);

// Queues the message for the handle's receiver and returns at once; safe from
// any thread. Returns false when the handle is 0, unknown or released.
bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
