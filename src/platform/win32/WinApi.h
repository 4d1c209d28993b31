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

// What a name leads to, found without opening it. Opening is itself an act on
// some names: it connects to a waiting pipe server, resets a serial port,
// releases a writer waiting on a FIFO of the host (under Wine), even with no
// access asked for. So the name's form, its attributes and its folder's
// listing are asked first, and only a file on a disk is ever opened.
enum class TNameKind {
    DiskFile,  // a file on a disk, or a link that leads to one
    NotFile,   // a folder, a device, a pipe, a FIFO or socket of the host, a link to one of them
    Unseen,    // not found, or not to be looked at: error says why
};
struct TNameLook {
    TNameKind kind = TNameKind::Unseen;
    DWORD error = ERROR_SUCCESS;
    // The name to open: a name in the verbatim form (\\?\) as it was given,
    // any other as the full path the system makes of it.
    std::wstring path;
};
TNameLook LookAtName(const std::wstring& name);
