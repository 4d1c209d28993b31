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
#include <vector>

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

// A left click in the middle of a window that takes presses itself, as the
// system delivers one: the press, then the release. Sent: both handled now;
// posted: queued, handled whenever a loop next looks (the press's handler
// takes the mouse, and the release goes to it then).
inline LPARAM TestWindowMiddle(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return MAKELPARAM(r.right / 2, r.bottom / 2);
}

inline void TestSendClick(HWND window)
{
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, TestWindowMiddle(window));
    SendMessageW(window, WM_LBUTTONUP, 0, TestWindowMiddle(window));
}

inline void TestPostClick(HWND window)
{
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, TestWindowMiddle(window));
    PostMessageW(window, WM_LBUTTONUP, 0, TestWindowMiddle(window));
}

// What the window paints of its client area when WM_PRINTCLIENT asks it,
// into a bitmap of that size that starts white: each pixel, row by row.
inline std::vector<COLORREF> TestPrintClient(HWND window, int width, int height)
{
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(height, 0)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}
