// The process's standard error handle replaced by a pipe's writing end
// meanwhile: that is the handle a window program writes its line to.

#include "StdErrCapture.h"

#include "TestWin32.h"

const char* const StdErrCapture::LineEnd = "\r\n";

struct StdErrCapture::Impl {
    HANDLE saved = nullptr;
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    bool taken = false;
    std::string text;
};

StdErrCapture::StdErrCapture() : m_impl(std::make_unique<Impl>())
{
    m_impl->saved = GetStdHandle(STD_ERROR_HANDLE);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, FALSE};
    CreatePipe(&m_impl->read, &m_impl->write, &inherit, 1 << 16);
    SetStdHandle(STD_ERROR_HANDLE, m_impl->write);
}

StdErrCapture::~StdErrCapture()
{
    Take();
}

std::string StdErrCapture::Take()
{
    if (m_impl->taken)
        return m_impl->text;
    m_impl->taken = true;
    SetStdHandle(STD_ERROR_HANDLE, m_impl->saved);
    CloseHandle(m_impl->write);
    m_impl->text = TestReadAll(m_impl->read);
    CloseHandle(m_impl->read);
    return m_impl->text;
}
