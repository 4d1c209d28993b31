// TSpeedButton as an owner-drawn BUTTON that never keeps the keyboard focus:
// a press hands the focus straight back to the window that had it. The
// button draws its edge (only under the mouse when flat), its glyph and its
// caption side by side.

#include "SpeedButton.h"

#include "Application.h"
#include "Win32Backend.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

// The buttons that have a shortcut, for the windows' key handling.
std::vector<TSpeedButton*> withShortCut;

}  // namespace

struct TSpeedButton::Impl {
    std::string caption;
    std::wstring text;
    std::string glyph;
    int glyphSide = 16;
    HICON icon = nullptr;
    bool flat = false;
    bool hot = false;
    TKey shortCut = vkNone;
    TShiftState shortCutShift = 0;

    void loadIcon()
    {
        if (icon)
            DestroyIcon(icon);
        icon = glyph.empty() ? nullptr : Win32ResourceIcon(glyph, glyphSide);
    }
    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
    static bool reflected(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    static void draw(TSpeedButton* button, const DRAWITEMSTRUCT& item);
};

LRESULT CALLBACK TSpeedButton::Impl::proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR)
{
    auto* button = dynamic_cast<TSpeedButton*>(ControlOf(window));
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(window, proc, 0);
    if (!button)
        return DefSubclassProc(window, msg, wParam, lParam);
    LRESULT result = 0;
    if (TNative::commonMessage(button, window, msg, wParam, lParam, result))
        return result;
    Impl& d = *button->m_impl;
    switch (msg) {
    case WM_SETFOCUS:
        // The focus stays where it was: a speed button is no stop for the keys.
        ::SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        if (!d.hot) {
            d.hot = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        d.hot = false;
        InvalidateRect(window, nullptr, FALSE);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

bool TSpeedButton::Impl::reflected(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    auto* button = static_cast<TSpeedButton*>(control);
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        button->Click();
        result = 0;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        draw(button, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    return false;
}

void TSpeedButton::Impl::draw(TSpeedButton* button, const DRAWITEMSTRUCT& item)
{
    const Impl& d = *button->m_impl;
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    FillRect(dc, &r, d.flat ? TNative::background(button) : GetSysColorBrush(COLOR_BTNFACE));
    if (!d.flat)
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    else if (pressed || d.hot)
        DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);

    // Glyph and caption side by side, centred together.
    const HGDIOBJ oldFont = SelectObject(dc, TNative::font(button));
    RECT measured{0, 0, 0, 0};
    if (!d.text.empty())
        DrawTextW(dc, d.text.c_str(), static_cast<int>(d.text.size()), &measured,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int glyph = d.icon ? d.glyphSide : 0;
    const int gap = glyph && !d.text.empty() ? SpeedButtonGlyphGap : 0;
    const int total = glyph + gap + (measured.right - measured.left);
    const int shift = pressed ? 1 : 0;
    int x = r.left + ((r.right - r.left) - total) / 2 + shift;
    if (d.icon) {
        const int y = r.top + ((r.bottom - r.top) - glyph) / 2 + shift;
        DrawIconEx(dc, x, y, d.icon, glyph, glyph, 0, nullptr, DI_NORMAL);
        x += glyph + gap;
    }
    if (!d.text.empty()) {
        RECT text{x, r.top + shift, r.right, r.bottom + shift};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(item.itemState & ODS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextW(dc, d.text.c_str(), static_cast<int>(d.text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

TSpeedButton::TSpeedButton(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    const HWND window = CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 23, 22,
                                        TNative::hwnd(parent), nullptr, Win32Instance(), nullptr);
    TNative::attach(this, window);
    SetReflectHandler(window, Impl::reflected);
    SetWindowSubclass(window, Impl::proc, 0, 0);
}

TSpeedButton::~TSpeedButton()
{
    std::erase(withShortCut, this);
    DestroyHandle();
    if (m_impl->icon)
        DestroyIcon(m_impl->icon);
}

void TSpeedButton::SetCaption(const std::string& caption)
{
    m_impl->caption = caption;
    m_impl->text = Utf16(caption);
    SetWindowTextW(TNative::hwnd(this), m_impl->text.c_str());
    InvalidateRect(TNative::hwnd(this), nullptr, FALSE);
}

const std::string& TSpeedButton::Caption() const
{
    return m_impl->caption;
}

void TSpeedButton::SetGlyph(const std::string& resource)
{
    m_impl->glyph = resource;
    m_impl->loadIcon();
    InvalidateRect(TNative::hwnd(this), nullptr, FALSE);
}

void TSpeedButton::SetGlyphSize(int side)
{
    m_impl->glyphSide = side;
    m_impl->loadIcon();
    InvalidateRect(TNative::hwnd(this), nullptr, FALSE);
}

void TSpeedButton::SetFlat(bool flat)
{
    m_impl->flat = flat;
    InvalidateRect(TNative::hwnd(this), nullptr, FALSE);
}

void TSpeedButton::SetShortCut(TKey key, TShiftState shift)
{
    m_impl->shortCut = key;
    m_impl->shortCutShift = shift;
    std::erase(withShortCut, this);
    if (key != vkNone)
        withShortCut.push_back(this);
}

void TSpeedButton::Click()
{
    NotifyClick();
}

bool Win32SpeedButtonShortCut(HWND root, TKey key, TShiftState shift)
{
    for (TSpeedButton* button : withShortCut) {
        const HWND window = TNative::hwnd(button);
        const auto& d = TNative::impl(button);
        if (d.shortCut == key && d.shortCutShift == shift && GetAncestor(window, GA_ROOT) == root
            && IsWindowVisible(window) && IsWindowEnabled(root)) {
            button->Click();
            return true;
        }
    }
    return false;
}
