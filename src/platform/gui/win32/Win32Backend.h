#pragma once
// Inside the Win32 implementation of the widget layer: the state behind
// TControl, the link from a native window back to the control it stands for,
// fonts, colours and cursors between the layer's types and the system's.

#include "Controls.h"
#include "hooks/Construction.h"
#include "WinApi.h"

#include <string>

class TForm;

struct TControl::Impl {
    HWND hwnd = nullptr;
    // The control's own font, or none to use its parent's.
    HFONT ownFont = nullptr;
    // The tooltip that shows the hint, made when a hint is first shown.
    HWND tooltip = nullptr;
    bool tracking = false;  // TrackMouseEvent asked for the mouse's leaving
};

// The property under which every native window of a control keeps its
// control; cleared before the window goes, so that no message of a window in
// destruction reaches the control.
inline constexpr wchar_t ControlProperty[] = L"QuorvelControl";

struct TNative {
    template <class T>
    static typename T::Impl& impl(const T* object)
    {
        return *object->m_impl;
    }
    static TControl::Impl& control(const TControl* control) { return *control->m_impl; }
    static HWND hwnd(const TControl* control) { return control ? control->m_impl->hwnd : nullptr; }
    // Gives a control its window; each class's constructor calls it once.
    static void attach(TControl* control, HWND window);
    // The font the control draws with: its own, or the nearest parent's.
    static HFONT font(const TControl* control);
    // The brush of the background a transparent control shows.
    static HBRUSH background(const TControl* control);
    // Handles the messages that every control window treats alike (cursor,
    // hint, mouse leave); returns true with result set when it did.
    static bool commonMessage(TControl* control, HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                              LRESULT& result);
    // Shows the hint in a tooltip while ShowHint is on and the hint is not
    // empty; takes it away otherwise.
    static void updateTooltip(TControl* control);
    // The form's window procedure.
    static LRESULT formMessage(TForm* form, HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};

// A window that paints its own background (a form, a panel) takes a brush
// of the colour in place of the one it had, names it here for the
// transparent controls on it, and is painted again.
void SetBackground(HWND window, HBRUSH& brush, TColor color);

// The control a native window stands for, or none.
TControl* ControlOf(HWND window);

inline COLORREF ColorRef(TColor color)
{
    return RGB(color.R, color.G, color.B);
}

inline TColor ColorOf(COLORREF color)
{
    return TColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The module whose resources hold the program's pictures.
HINSTANCE Win32Instance();
// Registers a window class of the program's own, once.
void Win32WindowClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor);

// The screen's pixels per inch where the window is.
int Win32WindowDpi(HWND window);
// A system metric (SM_CXICON, ...) on a screen of that density.
int Win32SystemMetric(int index, int dpi);

// Keys held down now, as the layer's shift state.
TShiftState Win32ShiftState(WPARAM mouseKeys);

// Messages that a form or panel receives on behalf of a child control
// (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*) are handed back to the
// child's own handler, kept as a window property of the child.
using TReflectHandler = bool (*)(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
void SetReflectHandler(HWND child, TReflectHandler handler);
bool ReflectToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The program's pictures are icon resources named "PICTURE_" and their path
// in capitals, every character other than a letter or digit made "_": the
// icon of "links/l00.svg" is PICTURE_LINKS_L00_SVG. None when there is no
// such picture.
HICON Win32ResourceIcon(const std::string& resource, int side);

// Keys that the windows take before any control does (the speed buttons'
// shortcuts); the loops call it for every message they are about to
// dispatch, and skip the message when it returns true.
bool Win32PreTranslate(const MSG& message);
