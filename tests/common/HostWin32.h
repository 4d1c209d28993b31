#pragma once
// The host system under Wine, for tests that need what only it can make: a
// FIFO, a socket, a symbolic link of its own, a program waiting on one of
// them. Wine starts host programs and maps names both ways; under Windows
// proper there is no host, and UnderWine() says so.

#include "TestWin32.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

// The host's name of a Windows name; empty where there is no host.
inline std::string HostPath(const std::string& windowsName)
{
    using ToHost = char*(CDECL*)(LPCWSTR);
    const auto toHost = reinterpret_cast<ToHost>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toHost)
        return {};
    char* host = toHost(TestUtf16(windowsName).c_str());
    if (!host)
        return {};
    const std::string path = host;
    HeapFree(GetProcessHeap(), 0, host);
    return path;
}

// The Windows name of a host name, as UTF-8; empty where there is no host.
inline std::string WindowsNameOfHostPath(const std::string& hostPath)
{
    using ToWindows = WCHAR*(CDECL*)(LPCSTR);
    const auto toWindows = reinterpret_cast<ToWindows>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!toWindows)
        return {};
    WCHAR* name = toWindows(hostPath.c_str());
    if (!name)
        return {};
    const std::wstring wide = name;
    HeapFree(GetProcessHeap(), 0, name);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

inline bool UnderWine()
{
    return !HostPath("C:\\").empty();
}

// A name quoted for the host's shell.
inline std::string HostQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Starts the line in the host's shell and returns at once: Wine hands back
// no handle of a host program, so whoever needs to know what it did looks at
// the files it makes. The line must hold no double quote.
inline bool StartHostShell(const std::string& line)
{
    const std::string shell = WindowsNameOfHostPath("/bin/sh");
    if (shell.empty() || line.find('"') != std::string::npos)
        return false;
    std::wstring command = TestUtf16("/bin/sh -c \"" + line + "\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(TestUtf16(shell).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    return true;
}

// Whether the Windows name exists now (looked at without opening it).
inline bool TestNameExists(const std::string& name)
{
    return GetFileAttributesW(TestUtf16(name).c_str()) != INVALID_FILE_ATTRIBUTES
           || [&] {
                  WIN32_FIND_DATAW entry;
                  const HANDLE find = FindFirstFileW(TestUtf16(name).c_str(), &entry);
                  if (find == INVALID_HANDLE_VALUE)
                      return false;
                  FindClose(find);
                  return true;
              }();
}

// Runs the line in the host's shell and waits up to the timeout for it to
// end, told by a file it makes last in the folder (a Windows name).
inline bool RunHostShell(const std::string& line, const std::string& folder,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    static int runs = 0;
    const std::string done = folder + "\\host-done-" + std::to_string(++runs);
    const std::string hostDone = HostPath(done);
    if (hostDone.empty() || !StartHostShell(line + "; touch " + HostQuoted(hostDone)))
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (TestNameExists(done)) {
            DeleteFileW(TestUtf16(done).c_str());
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Removes what the host made in a folder before the folder goes: Windows
// removes a file by opening it, and the open of a FIFO waits for a writer.
class HostMade {
public:
    explicit HostMade(std::string folder) : m_folder(std::move(folder)) {}
    ~HostMade()
    {
        if (!m_names.empty())
            RunHostShell("rm -f" + m_names, m_folder);
    }
    HostMade(const HostMade&) = delete;
    HostMade& operator=(const HostMade&) = delete;

    // Notes a Windows name to be removed.
    void Add(const std::string& name) { m_names += " " + HostQuoted(HostPath(name)); }

private:
    std::string m_folder;
    std::string m_names;
};
