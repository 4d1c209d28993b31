#pragma once
// A hold on the reads of one file: a read that starts at or past a given
// byte of a file by that name waits until the hold is let go, or until the
// reading thread is told to stop, when it fails as an interrupted read does.
// It makes a read that is still under way a state the program reaches,
// whatever the speed of the disk and the processor: a test holds the read,
// acts, and lets go. Nothing in the program holds a read; while no hold
// exists, a read pays one look at an atomic counter.
//
// The name is the last part of the path (the file in any folder), so that a
// hold matches the path however the reader spells the folders.

#include <cstdint>
#include <string>

class TReadHold {
public:
    TReadHold(std::string fileName, std::int64_t from);
    ~TReadHold();  // lets go
    TReadHold(const TReadHold&) = delete;
    TReadHold& operator=(const TReadHold&) = delete;

    // Lets the reads go on, and those that come later pass.
    void Release();
    // How many reads have waited here so far.
    int Waited() const;

    // The stream's side: waits while a hold keeps a read of the path at the
    // position; raises EReadError when the thread is told to stop meanwhile.
    static void WaitAt(const std::string& path, std::int64_t position);

private:
    const std::string m_fileName;
    const std::int64_t m_from;
    bool m_released = false;  // guarded by the holds' lock
    int m_waited = 0;         // guarded by the holds' lock
};
