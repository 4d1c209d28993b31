#pragma once
// What the program writes to its standard error while the object lives.

#include <memory>
#include <string>

class StdErrCapture {
public:
    StdErrCapture();
    ~StdErrCapture();
    StdErrCapture(const StdErrCapture&) = delete;
    StdErrCapture& operator=(const StdErrCapture&) = delete;

    // Ends the capture (the first call) and returns what was written.
    std::string Take();

    // How a line written to the standard error ends on this system.
    static const char* const LineEnd;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
