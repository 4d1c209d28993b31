#pragma once
// Peers that wait on a name, for the Windows rows that check a name is
// refused without being opened: a pipe server whose one instance waits for
// a client, and (under Wine) a writer of the host's waiting on a FIFO. After
// the job each says whether anyone came to it.

#include "TestFiles.h"
#include "TestWin32.h"

#include <string>

// Opens the file with the access and sharing given, as another program does.
HANDLE OpenWith(const std::string& path, DWORD access, DWORD share);

// The name of a pipe whose server waits for a client, for one use.
std::string WaitingPipeName(const char* use);
// Makes the pipe's server, its one instance waiting for a client; the handles
// to close afterwards are added to held.
bool StartWaitingPipeServer(const std::string& name, std::vector<HANDLE>& held);
// The pipe's server got no client: its wait is not over, and the test's own
// client is the first one it gets.
void ExpectServerStillWaiting(const std::string& name);

// A writer on the FIFO "fifo" in the folder, left waiting for a reader.
// Returns once the writer's shell is about to open the FIFO.
bool StartWaitingWriter(const TempDir& dir);
// The writer has not been let go; it is let go now, by the test's reader,
// and the FIFO removed.
void ExpectWriterStillWaiting(const TempDir& dir);
