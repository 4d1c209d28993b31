#pragma once
// Counting the process's own worker threads, to show that none is left behind.

// Threads of our own making carry no name: the thread class starts plain
// std::threads, which keep the process's name, while Qt names its own (the
// file dialog's gatherer, pooled threads that come and go on Qt's schedule).
// The threads a job runs while it reads a file: the worker, which reads, and
// the thread that hashes what it has read. A digest asked for beside MD5
// adds one of its own.
inline constexpr int JobThreads = 2;

// Counts the threads that still bear the process's name, the main one
// included; -1 when /proc cannot be read. On Windows, where threads carry no
// name unless given one, every thread of the process counts.
int UnnamedThreadCount();

// The same count, looked at again for up to ten seconds until it equals the
// expected one: a thread that has been joined can stay listed for a moment,
// until the kernel has finished taking it down.
int UnnamedThreadCountAwaiting(int expected);

// The count once it has held still for a moment (up to two seconds): taken
// before a step, so that a thread of an earlier step, already joined but not
// yet taken down by the kernel, is not counted as one that stays.
int UnnamedThreadCountAtRest();
