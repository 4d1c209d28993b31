// What the file stream does the same way on every system: its size and the
// end-of-file and change checks, over the system's snapshot of the file.

#include "FileStream.h"

std::int64_t TFileStream::Size() const
{
    return snapshot().size;
}

void TFileStream::ReadBuffer(void* buffer, std::int32_t count)
{
    if (Read(buffer, count) != count)
        throw EReadError(TStreamFailure::sfChanged, "Cannot read file \"" + m_fileName + "\": it ended early");
}

TFileIdentity TFileStream::Identity() const
{
    return m_atOpen;
}

void TFileStream::CheckUnchanged() const
{
    checkHeld();
    if (!(snapshot() == m_atOpen))
        throw EReadError(TStreamFailure::sfChanged, "File \"" + m_fileName + "\" changed while it was read");
}
