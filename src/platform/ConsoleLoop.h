#pragma once
// The main thread's loop for a program without a window: what other threads
// hand to the main thread (posted messages, Synchronize requests, their
// ends) is handled here, in order, until the program has what it waits for.

#include <functional>

// Handles what is posted to the main thread until done() holds; done() is
// asked first and after each round of handling. Main thread only.
void ServeMainThreadUntil(const std::function<bool()>& done);
