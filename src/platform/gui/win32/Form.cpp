// TForm as a top-level window of a class of the program's own: its handle is
// the one PostMessage reaches, messages from WM_USER on go to WndProc, closing
// follows the close action (caFree destroys the form when the loop handles
// the release posted on closing), and ShowModal disables the program's other
// windows and runs a local loop.

#include "Form.h"

#include "Application.h"
#include "Win32Backend.h"
#include "hooks/FormHooks.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t FormClass[] = L"QuorvelForm";
// Posted to a form closed with caFree; destroys it when the loop gets to it.
constexpr UINT ReleaseMessage = WM_APP + 0x100;

LRESULT CALLBACK formProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

DWORD styleOf(TFormBorderStyle border, const TBorderIcons& icons)
{
    DWORD style = WS_CLIPCHILDREN;
    switch (border) {
    case TFormBorderStyle::bsSizeable:
        style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
        break;
    case TFormBorderStyle::bsSingle:
        style |= WS_OVERLAPPED | WS_CAPTION;
        break;
    case TFormBorderStyle::bsDialog:
        style |= WS_POPUP | WS_CAPTION;
        break;
    case TFormBorderStyle::bsNone:
        return style | WS_POPUP;
    }
    if (icons.SystemMenu)
        style |= WS_SYSMENU;
    if (icons.Minimize && border != TFormBorderStyle::bsDialog)
        style |= WS_MINIMIZEBOX;
    if (icons.Maximize && border == TFormBorderStyle::bsSizeable)
        style |= WS_MAXIMIZEBOX;
    return style;
}

}  // namespace

struct TForm::Impl {
    int modalLevel = 0;
    // A release that came while a modal show ran: posted again as it ends.
    bool releaseAfterModal = false;
    // Shared with a running ShowModal, which must not touch a form freed
    // meanwhile.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    HBRUSH brush = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
};

namespace {

LRESULT CALLBACK formProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* form = dynamic_cast<TForm*>(ControlOf(window));
    if (!form)
        return DefWindowProcW(window, msg, wParam, lParam);
    return TNative::formMessage(form, window, msg, wParam, lParam);
}

}  // namespace

LRESULT TNative::formMessage(TForm* form, HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& d = TNative::impl(form);
    LRESULT result = 0;
    if (msg >= WM_USER && msg < WM_APP) {
        TMessage message{msg, wParam, lParam};
        form->DoMessage(message);
        return 0;
    }
    if (ReflectToChild(msg, wParam, lParam, result))
        return result;
    if (TNative::commonMessage(form, window, msg, wParam, lParam, result))
        return result;
    switch (msg) {
    case ReleaseMessage:
        // A modal show still running on the stack ends first and posts the
        // release again as it returns. Posted again from here, it would come
        // round at once to a loop that drains the queue (ProcessMessages
        // inside the modal show) and keep that loop turning for ever.
        if (d.modalLevel > 0)
            d.releaseAfterModal = true;
        else
            delete form;
        return 0;
    case WM_CLOSE:
        form->DoCloseRequest();
        return 0;
    case WM_DPICHANGED: {
        // Moved to a screen of another density: the frame the system
        // suggests, and the layout scaled again.
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        const std::optional<TRect> frame =
            suggested ? std::optional<TRect>(TRect{suggested->left, suggested->top, suggested->right, suggested->bottom})
                      : std::nullopt;
        CallHandler([&] { form->DoDpiChanged(LOWORD(wParam), frame); });
        return 0;
    }
    case WM_ACTIVATE:
        // Left to the system, an activation would give the focus to the
        // form itself; a minimised window takes none.
        if (LOWORD(wParam) == WA_INACTIVE)
            form->DoDeactivate();
        else if (!HIWORD(wParam) && form->DoActivate())
            return 0;
        break;
    case WM_SETFOCUS:
        if (form->DoActivate())
            return 0;
        break;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(window, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, TNative::background(form));
        return 1;
    }
    case WM_KEYDOWN:
        if (form->DoKeyDown(static_cast<TKey>(wParam), Win32ShiftState(0)))
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

TForm::TForm(TComponent* owner) : TWinControl(owner, nullptr), m_impl(std::make_unique<Impl>())
{
    Win32WindowClass(FormClass, formProc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    const auto* ownerControl = dynamic_cast<const TControl*>(owner);
    const HWND ownerWindow = ownerControl ? TNative::hwnd(GetParentForm(const_cast<TControl*>(ownerControl))) : nullptr;
    const HWND window = CreateWindowExW(0, FormClass, L"", styleOf(m_borderStyle, {}), CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ownerWindow, nullptr,
                                        Win32Instance(), nullptr);
    if (!window)
        throw std::runtime_error("Cannot create a window: " + SystemErrorText(GetLastError()));
    m_color = ColorOf(GetSysColor(COLOR_BTNFACE));
    TNative::attach(this, window);
    SetBackground(window, m_impl->brush, m_color);
    m_pixelsPerInch = Win32WindowDpi(window);
}

TForm::~TForm()
{
    *m_impl->alive = false;
    // The drop target goes before the window it is registered for.
    SetAcceptFiles(false);
    DestroyComponents();
    DestroyHandle();
    if (m_impl->brush)
        DeleteObject(m_impl->brush);
    for (HICON icon : {m_impl->bigIcon, m_impl->smallIcon})
        if (icon)
            DestroyIcon(icon);
}

HWND FormHooks::Handle(const TForm& form)
{
    return TNative::hwnd(&form);
}

void FormHooks::ApplyCaption(TForm& form)
{
    SetWindowTextW(TNative::hwnd(&form), Utf16(form.Caption()).c_str());
}

void FormHooks::ApplyBorder(TForm& form)
{
    const HWND window = TNative::hwnd(&form);
    const TSize client = ClientSize(form);
    const TFormBorderStyle style = form.BorderStyle();
    const LONG_PTR visible = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(styleOf(style, form.BorderIcons())) | visible);
    LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME);
    if (style == TFormBorderStyle::bsDialog)
        exStyle |= WS_EX_DLGMODALFRAME;
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ApplyClientSize(form, client.Width, client.Height);
}

void FormHooks::ApplyClientSize(TForm& form, int width, int height)
{
    // The frame as the window has it now, at its screen's density and in
    // its style: what lies around the client area.
    const HWND window = TNative::hwnd(&form);
    RECT frame{};
    RECT client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    const int aroundX = (frame.right - frame.left) - client.right;
    const int aroundY = (frame.bottom - frame.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + aroundX, height + aroundY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TSize FormHooks::ClientSize(const TForm& form)
{
    RECT r{};
    GetClientRect(TNative::hwnd(&form), &r);
    return TSize{r.right, r.bottom};
}

void FormHooks::ApplyColor(TForm& form)
{
    SetBackground(TNative::hwnd(&form), TNative::impl(&form).brush, form.Color());
}

void FormHooks::ApplyIcon(TForm& form)
{
    auto& d = TNative::impl(&form);
    const HWND window = TNative::hwnd(&form);
    const HICON big = Win32ResourceIcon(form.Icon(), Win32SystemMetric(SM_CXICON, form.PixelsPerInch()));
    const HICON small = Win32ResourceIcon(form.Icon(), Win32SystemMetric(SM_CXSMICON, form.PixelsPerInch()));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    for (HICON old : {d.bigIcon, d.smallIcon})
        if (old)
            DestroyIcon(old);
    d.bigIcon = big;
    d.smallIcon = small;
}

void FormHooks::RequestClose(TForm& form)
{
    SendMessageW(TNative::hwnd(&form), WM_CLOSE, 0, 0);
}

void FormHooks::ApplyMinimized(TForm& form)
{
    ShowWindow(TNative::hwnd(&form), SW_MINIMIZE);
}

bool FormHooks::ModalShowRunning(const TForm& form)
{
    return TNative::impl(&form).modalLevel > 0;
}

void FormHooks::ApplyClosed(TForm& form, bool modalShow, bool release)
{
    const HWND window = TNative::hwnd(&form);
    // A modal show hides the window once its loop has ended, after giving
    // the other windows their input back, so that the owner is activated.
    if (!modalShow)
        ShowWindow(window, SW_HIDE);
    if (release)
        PostMessageW(window, ReleaseMessage, 0, 0);
}

namespace {

BOOL CALLBACK collectEnabled(HWND window, LPARAM list)
{
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

bool FormHooks::RunModal(TForm& form)
{
    auto& d = TNative::impl(&form);
    const HWND window = TNative::hwnd(&form);
    // The program's other windows take no input while this one is shown.
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), collectEnabled, reinterpret_cast<LPARAM>(&disabled));
    std::erase(disabled, window);
    for (HWND other : disabled)
        EnableWindow(other, FALSE);

    const std::shared_ptr<bool> alive = d.alive;
    ++d.modalLevel;
    const TModalScope modal(&form);
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    MSG message{};
    while (*alive && form.ModalResult == mrNone) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program ends: the quit goes on to the loop that runs it.
            PostQuitMessage(static_cast<int>(message.wParam));
            if (form.ModalResult == mrNone)
                form.ModalResult = mrCancel;
            break;
        }
        if (Win32PreTranslate(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Enabled again before this one hides, so that the owner takes the
    // activation back.
    for (HWND other : disabled)
        if (IsWindow(other))
            EnableWindow(other, TRUE);
    if (!*alive)
        return false;
    --d.modalLevel;
    ShowWindow(window, SW_HIDE);
    if (d.modalLevel == 0 && std::exchange(d.releaseAfterModal, false))
        PostMessageW(window, ReleaseMessage, 0, 0);
    return true;
}

TControl* FormHooks::FocusedControl(const TForm& form)
{
    const HWND window = TNative::hwnd(&form);
    const HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != window)
        return nullptr;
    // The focus may rest on a part of a control's window.
    for (HWND part = focus; part != window; part = GetParent(part))
        if (TControl* control = ControlOf(part))
            return control;
    return nullptr;
}

bool FormHooks::BlocksInput(const TForm& form)
{
    // A modal window disables the others.
    return !IsWindowEnabled(TNative::hwnd(&form));
}


bool Win32PreTranslate(const MSG& message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    auto* form = root ? dynamic_cast<TForm*>(ControlOf(root)) : nullptr;
    if (!form)
        return false;
    if (form->DoShortCut(static_cast<TKey>(message.wParam), Win32ShiftState(0)))
        return true;
    // The form sees the key before the focused control's window does.
    return message.message == WM_KEYDOWN && form->DoKeyPreview(static_cast<TKey>(message.wParam), Win32ShiftState(0));
}
