#pragma once
// The Windows API for the Win32 backend; no other part of the program
// includes <windows.h>. Its macros that would rename the layer's own names
// (PostMessage to PostMessageW, WM_USER) are taken back.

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

#include "Messages.h"

#include <string>

// UTF-8, the layer's text, to UTF-16 for the W functions and back. Invalid
// UTF-8 raises std::range_error rather than naming some other file.
std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);

// The text of a Windows error code, for messages of exceptions.
std::string SystemErrorText(DWORD error);

// Whether an open handle is a file on a disk: not a device ("NUL", "CON", a
// serial port), not a pipe, not a folder.
bool IsDiskFile(HANDLE file);
