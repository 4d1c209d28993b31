#pragma once
// A second file compared with the bytes the hashing worker reads, byte for
// byte, in the same read: a helper thread of the worker's opens the second
// file and reads it in step with the read's buffers (see ReadAhead.h), so
// that two files are compared in the time one is hashed, and a difference is
// known as soon as it is read. Equal bytes are the files' sameness itself,
// whatever their digests.

#include "ReadAhead.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>

// What the comparison found: the same bytes, the second file ending where
// the read ended; or not; or why the second file could not be read (then
// not the same).
struct TComparison {
    bool Same = false;
    std::exception_ptr Failure;
};

class TSideComparison {
public:
    // Takes every buffer the source publishes from now on; stopAsked is
    // looked at after each piece of Step bytes, and gives the whole read up
    // when it says so. Throws as TThread::Resume does when its thread cannot
    // start; the read then goes on without it.
    TSideComparison(std::string path, TReadAhead& source, std::function<bool()> stopAsked);
    // Waits for the thread: the source must have ended or been stopped.
    ~TSideComparison();
    TSideComparison(const TSideComparison&) = delete;
    TSideComparison& operator=(const TSideComparison&) = delete;

    // Once the source has ended or was stopped: what was found. A read given
    // up finds nothing the same.
    TComparison Finish();

    // The piece compared between two looks at the stop request: one of the
    // worker's read blocks, so that a stop takes effect within one block.
    static constexpr std::size_t Step = 31744;

private:
    void compare();

    const std::string m_path;
    TReadAhead& m_source;
    const std::size_t m_reader;
    const std::function<bool()> m_stopAsked;
    TComparison m_found;  // the thread's, read once it has ended
    std::unique_ptr<TReadAheadThread> m_thread;
};
