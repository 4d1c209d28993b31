// The standard error's descriptor pointed at a temporary file meanwhile.

#include "StdErrCapture.h"

#include <cstdio>
#include <unistd.h>

const char* const StdErrCapture::LineEnd = "\n";

struct StdErrCapture::Impl {
    std::FILE* file = nullptr;
    // A copy of the original descriptor; -1 once Take() has put it back, which makes later calls
    // return the kept text.
    int saved = -1;
    std::string taken;
};

StdErrCapture::StdErrCapture() : m_impl(std::make_unique<Impl>())
{
    // Text buffered earlier belongs to the real standard error, so it must leave before the
    // switch.
    std::fflush(stderr);
    m_impl->file = std::tmpfile();
    m_impl->saved = ::dup(STDERR_FILENO);
    if (m_impl->file)
        ::dup2(::fileno(m_impl->file), STDERR_FILENO);
}

StdErrCapture::~StdErrCapture()
{
    Take();
}

std::string StdErrCapture::Take()
{
    if (m_impl->saved < 0)
        return m_impl->taken;
    // Pushes what is still buffered into the file before the descriptor points back.
    std::fflush(stderr);
    ::dup2(m_impl->saved, STDERR_FILENO);
    ::close(m_impl->saved);
    m_impl->saved = -1;
    if (!m_impl->file)
        return m_impl->taken;
    // The duplicated descriptor shares its offset with the file, which therefore stands after the
    // last write.
    std::rewind(m_impl->file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_impl->file)) > 0;)
        m_impl->taken.append(buffer, n);
    std::fclose(m_impl->file);
    m_impl->file = nullptr;
    return m_impl->taken;
}
