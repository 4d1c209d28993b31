// TLabel as a small window class of the program's own: it paints its text
// over its parent's background in a colour of its own, reports double-clicks
// and the mouse's coming and going (TrackMouseEvent), takes its cursor from
// the screen's table, and lets presses through to its parent.

#include "Label.h"

#include "Application.h"
#include "Win32Backend.h"

namespace {

// Setters store their value in Impl and invalidate the window; the drawing comes later, when
// WM_PAINT has Impl::paint read the stored values together. A message finds its label through
// ControlOf and is offered to TNative::commonMessage first, so the switch in Impl::proc sees just
// what that leaves unanswered. Events go out through Impl::call, while presses are sent on to the
// parent window. The constructor registers the window class before creating the window, then
// attaches the window to the label.
constexpr wchar_t LabelClass[] = L"QuorvelLabel";

UINT drawFlags(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return DT_RIGHT;
    case TAlignment::taCenter:
        return DT_CENTER;
    case TAlignment::taLeftJustify:
        break;
    }
    return DT_LEFT;
}

}  // namespace

struct TLabel::Impl {
    std::string caption;
    std::wstring text;
    TAlignment alignment = TAlignment::taLeftJustify;
    TTextLayout layout = TTextLayout::tlTop;
    TColor fontColor;

    static void paint(TLabel* label, HWND window, HDC dc);
    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // Takes a pointer to the event member, so one function serves the double-click and both hover
    // events; an empty handler is skipped.
    static void call(TLabel* label, TControlEvent TLabel::*handler)
    {
        if (label->*handler)
            CallHandler([&] { (label->*handler)(label); });
    }
};

void TLabel::Impl::paint(TLabel* label, HWND window, HDC dc)
{
    const Impl& d = *label->m_impl;
    RECT box{};
    GetClientRect(window, &box);
    // Transparent: the parent's background shows through.
    FillRect(dc, &box, TNative::background(label));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorRef(d.fontColor));
    const HGDIOBJ oldFont = SelectObject(dc, TNative::font(label));
    // Without DT_NOPREFIX an ampersand in the caption would vanish and underline the character
    // after it.
    const UINT flags = drawFlags(d.alignment) | DT_NOPREFIX;
    RECT text = box;
    if (d.layout != TTextLayout::tlTop) {
        // DrawText centres vertically only single lines; measure and move.
        RECT measured = box;
        DrawTextW(dc, d.text.c_str(), static_cast<int>(d.text.size()), &measured, flags | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        // In a box 40 high with text 16 high, room is 24: centred text starts at 12, bottom text
        // at 24. Text taller than the box makes room negative and starts above the box.
        const int room = (box.bottom - box.top) - height;
        text.top += d.layout == TTextLayout::tlCenter ? room / 2 : room;
    }
    DrawTextW(dc, d.text.c_str(), static_cast<int>(d.text.size()), &text, flags);
    SelectObject(dc, oldFont);
}

namespace {

// A press goes on to the parent at the same place, as if the label were not
// there (a panel that starts a move, for instance).
void passPress(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HWND parent = GetParent(window);
    // LOWORD and HIWORD are unsigned; the casts keep a coordinate of -1 from becoming 65535. For a
    // label at 10, 20 in its parent, a press at 3, 4 arrives as 13, 24.
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    MapWindowPoints(window, parent, &at, 1);
    SendMessageW(parent, msg, wParam, MAKELPARAM(at.x, at.y));
}

}  // namespace

LRESULT CALLBACK TLabel::Impl::proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* label = dynamic_cast<TLabel*>(ControlOf(window));
    if (!label)
        return DefWindowProcW(window, msg, wParam, lParam);
    LRESULT result = 0;
    if (TNative::commonMessage(label, window, msg, wParam, lParam, result))
        return result;
    auto& c = TNative::control(label);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        paint(label, window, BeginPaint(window, &ps));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(label, window, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_SETFONT:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDBLCLK:
        call(label, &TLabel::OnDblClick);
        return 0;
    case WM_MOUSEMOVE:
        // TrackMouseEvent reports one leave and then stops, so the first move after a leave arms
        // it again. The flag is set before the handler runs, so that moves arriving during it
        // report no second entry.
        if (!c.tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            c.tracking = true;
            call(label, &TLabel::OnMouseEnter);
        }
        return 0;
    case WM_MOUSELEAVE:
        if (c.tracking) {
            c.tracking = false;
            call(label, &TLabel::OnMouseLeave);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        passPress(window, msg, wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

TLabel::TLabel(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK; without it OnDblClick would stay
    // silent.
    Win32WindowClass(LabelClass, Impl::proc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    m_impl->fontColor = ColorOf(GetSysColor(COLOR_WINDOWTEXT));
    const HWND window = CreateWindowExW(0, LabelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 65, 17,
                                        TNative::hwnd(parent), nullptr, Win32Instance(), nullptr);
    TNative::attach(this, window);
}

TLabel::~TLabel()
{
    // Done in the body, while m_impl still exists for any message that reaches the window
    // procedure.
    DestroyHandle();
}

void TLabel::SetCaption(const std::string& caption)
{
    m_impl->caption = caption;
    m_impl->text = Utf16(caption);
    const HWND window = TNative::hwnd(this);
    // Painting reads m_impl->text, not the window's own text, so the window must also be
    // invalidated to show the new caption.
    SetWindowTextW(window, m_impl->text.c_str());
    InvalidateRect(window, nullptr, TRUE);
}

const std::string& TLabel::Caption() const
{
    return m_impl->caption;
}

void TLabel::SetAlignment(TAlignment alignment)
{
    m_impl->alignment = alignment;
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
}

void TLabel::SetLayout(TTextLayout layout)
{
    m_impl->layout = layout;
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
}

void TLabel::SetFontColor(TColor color)
{
    m_impl->fontColor = color;
    InvalidateRect(TNative::hwnd(this), nullptr, TRUE);
}

TColor TLabel::FontColor() const
{
    return m_impl->fontColor;
}
