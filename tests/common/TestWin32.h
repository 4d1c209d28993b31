#pragma once
// The Windows API for test code. Its macros that would rename the layer's own
// names (PostMessage, WM_USER) are taken back, as the backend does.

#ifndef UNICODE
#define UNICODE  // the W functions and UTF-16 wherever a macro chooses
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef PostMessage
#undef WM_USER

#include <algorithm>
#include <string>

// UTF-8 to the UTF-16 the W functions take.
inline std::wstring TestUtf16(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// Everything left to read from a pipe or file, up to its end (a pipe ends
// once every handle to its writing end is closed).
inline std::string TestReadAll(HANDLE from)
{
    std::string all;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
        all.append(buffer, got);
    return all;
}
