#pragma once
// The native windows behind the layer's objects, for the Win32 window suites,
// which drive and inspect the real windows through their handles. Nothing of
// the program uses it.

#include "WinApi.h"

#include <commctrl.h>

#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct IDropTarget;
class TControl;
class TForm;
class TImageList;

// The window behind a control or a form.
HWND Win32Native(const TControl* control);
HIMAGELIST Win32Native(const TImageList* images);
// The font the control draws its text with (its own or its parent's).
HFONT Win32Font(const TControl* control);
// The tooltip control that shows the control's hint, or none while no hint
// shows.
HWND Win32Tooltip(const TControl* control);
// The text the tooltip shows for the control, empty when none.
std::string Win32TooltipText(const TControl* control);

// What the program's loops do with a message before dispatching it: the
// windows' shortcuts. True when it took the message.
bool Win32PreTranslate(const MSG& message);

// Test seam: when set, ShellOpen hands the verb, the target and the show mode
// to the hook instead of the shell and returns its answer.
using TShellExecuteHook = std::function<bool(const std::wstring& verb, const std::wstring& target, int show)>;
void SetShellExecuteHook(TShellExecuteHook hook);

// Test seam: when set, the open dialog is prepared as for showing it and
// handed to the answer function instead of being shown; the path it returns
// is taken, or a cancel for no answer or an empty one.
using TWin32OpenDialogAnswer = std::function<std::optional<std::wstring>(const OPENFILENAMEW& dialog)>;
void SetOpenDialogAnswerHook(TWin32OpenDialogAnswer answer);

// The program's arguments after its name from a wide command line, as UTF-8
// (what TApplication::Arguments holds, from GetCommandLineW).
std::vector<std::string> Win32CommandLineArguments(const wchar_t* commandLine);

// The drop target registered for the form's window while it takes files, or
// none; it answers as the system's drag and drop would find it.
IDropTarget* Win32DropTarget(const TForm* form);
