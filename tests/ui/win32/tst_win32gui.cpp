// The widget layer over the Windows API, driven through the real windows'
// handles: messages sent and posted as the system and the worker send and
// post them, and the layer's seams where a modal box or the shell would
// otherwise take over. What every toolkit keeps alike (closing, modal show,
// posted messages, key preview, the list's reports, the header pin, drops)
// is the contract's suite, tests/ui/contract.

#include "Application.h"
#include "Clipboard.h"
#include "hooks/ClipboardHooks.h"
#include "ClipboardOwnerWin32.h"
#include "ExtCtrls.h"
#include "Form.h"
#include "ImageList.h"
#include "Label.h"
#include "ListView.h"
#include "MessagePump.h"
#include "OpenDialog.h"
#include "ProcessThreads.h"
#include "Shell.h"
#include "SpeedButton.h"
#include "SystemMove.h"
#include "Thread.h"
#include "TestWin32.h"
#include "Win32Native.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <thread>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// One application object for the whole program, as in the program itself;
// its error boxes are recorded instead of shown.
class Win32GuiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tst_win32gui";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<TApplication>(argc, argv);
        Application->Title = "Talvane Team";
        TApplication::SetErrorBoxHook([](const std::string& caption, const std::string& text) {
            errorBoxes().emplace_back(caption, text);
        });
    }
    void TearDown() override
    {
        TApplication::SetErrorBoxHook(nullptr);
        m_application.reset();
    }

    static std::vector<std::pair<std::string, std::string>>& errorBoxes()
    {
        static std::vector<std::pair<std::string, std::string>> boxes;
        return boxes;
    }

private:
    std::unique_ptr<TApplication> m_application;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new Win32GuiEnvironment);

class RecordingForm final : public TForm {
public:
    using TForm::TForm;
    std::vector<TMessage> received;
    std::function<void(TMessage&)> onMessage;

protected:
    void WndProc(TMessage& message) override
    {
        received.push_back(message);
        if (onMessage)
            onMessage(message);
    }
};

COLORREF ColorRefForTest(TColor colour)
{
    return RGB(colour.R, colour.G, colour.B);
}

std::wstring windowClass(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring windowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class Win32Gui : public ::testing::Test {
protected:
    void SetUp() override { Win32GuiEnvironment::errorBoxes().clear(); }
    void TearDown() override { ProcessPostedMessages(); }
};

// ---- Application -------------------------------------------------------

TEST_F(Win32Gui, ErrorBoxCaptionedWithTitle)
{
    ASSERT_FALSE(CallHandler([] { throw std::runtime_error("Cannot open clipboard"); }));
    ASSERT_EQ(Win32GuiEnvironment::errorBoxes().size(), 1u);
    EXPECT_EQ(Win32GuiEnvironment::errorBoxes()[0].first, "Talvane Team");
    EXPECT_EQ(Win32GuiEnvironment::errorBoxes()[0].second, "Cannot open clipboard");
    EXPECT_TRUE(CallHandler([] {}));
    EXPECT_EQ(Win32GuiEnvironment::errorBoxes().size(), 1u);
}

class SyncThread final : public TThread {
public:
    std::atomic<bool> ran{false};

protected:
    void Execute() override
    {
        Synchronize([this] { ran = true; });
    }
};

TEST_F(Win32Gui, ProcessMessagesServesPostedMessagesAndWorkers)
{
    RecordingForm form;
    ASSERT_TRUE(PostMessage(form.Handle(), WM_USER + 2, 37, 0));
    auto thread = std::make_unique<SyncThread>();
    thread->Resume();
    // The worker waits in Synchronize until the main thread serves it; its
    // request wakes the main thread with a posted message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        Application->ProcessMessages();
        if (thread->ran || std::chrono::steady_clock::now() >= deadline)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_TRUE(thread->ran);
    thread->WaitFor();
    ASSERT_EQ(form.received.size(), 1u);
    EXPECT_EQ(form.received[0].Msg, WM_USER + 2);
    EXPECT_EQ(form.received[0].WParam, 37u);
}

TEST_F(Win32Gui, ProcessMessagesLeavesTheQuitForTheLoop)
{
    PostQuitMessage(5);
    Application->ProcessMessages();
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 5u);
}

// ---- Form --------------------------------------------------------------

TEST_F(Win32Gui, FormIsARealWindowOfItsOwnClass)
{
    RecordingForm form;
    const HWND window = form.Handle();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(windowClass(window), L"QuorvelForm");
    EXPECT_EQ(Win32Native(&form), window);
    form.SetCaption("Quorvel — проверка");
    EXPECT_EQ(windowText(window), L"Quorvel \x2014 \x043F\x0440\x043E\x0432\x0435\x0440\x043A\x0430");
    EXPECT_EQ(form.Caption(), "Quorvel — проверка");
}

// The messages the system sends a form are its own; only the program's own
// reach WndProc (their posting and order are the contract's).
TEST_F(Win32Gui, SystemMessagesDoNotReachWndProc)
{
    RecordingForm form;
    SendMessageW(form.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
    SendMessageW(form.Handle(), WM_SIZE, 0, 0);
    EXPECT_TRUE(form.received.empty());
    SendMessageW(form.Handle(), WM_USER + 1, 0, 0);
    EXPECT_EQ(form.received.size(), 1u);
}

TEST_F(Win32Gui, HandlerExceptionGoesToTheErrorBox)
{
    RecordingForm form;
    form.onMessage = [](TMessage&) { throw std::runtime_error("handler failed"); };
    SendMessageW(form.Handle(), WM_USER + 1, 0, 0);
    ASSERT_EQ(Win32GuiEnvironment::errorBoxes().size(), 1u);
    EXPECT_EQ(Win32GuiEnvironment::errorBoxes()[0].second, "handler failed");
}

struct BorderCase {
    const char* name;
    TFormBorderStyle style;
    TBorderIcons icons;
    LONG_PTR wanted;
    LONG_PTR unwanted;
};

class FormBorder : public Win32Gui, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(FormBorder, StylesAndClientSize)
{
    const BorderCase& c = GetParam();
    RecordingForm form;
    form.SetBorder(c.style, c.icons);
    form.SetClientSize(374, 332);
    const LONG_PTR style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
    EXPECT_EQ(style & c.wanted, c.wanted) << c.name;
    EXPECT_EQ(style & c.unwanted, 0) << c.name;
    RECT client{};
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, 374);
    EXPECT_EQ(client.bottom, 332);
    EXPECT_EQ(form.ClientWidth(), 374);
    EXPECT_EQ(form.ClientHeight(), 332);
}

INSTANTIATE_TEST_SUITE_P(
    Win32Gui, FormBorder,
    ::testing::Values(
        // The main window: fixed single border, system menu and minimise box.
        BorderCase{"single", TFormBorderStyle::bsSingle, {true, true, false}, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                   WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP},
        BorderCase{"sizeable", TFormBorderStyle::bsSizeable, {true, true, true},
                   WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX, WS_POPUP},
        // The About window: no frame at all.
        BorderCase{"none", TFormBorderStyle::bsNone, {false, false, false}, WS_POPUP,
                   WS_CAPTION | WS_SYSMENU | WS_THICKFRAME}),
    [](const ::testing::TestParamInfo<BorderCase>& info) { return std::string(info.param.name); });

TEST_F(Win32Gui, ColourPaintsTheBackground)
{
    RecordingForm form;
    form.SetClientSize(40, 30);
    form.SetColor(TColor(217, 217, 234));
    EXPECT_EQ(form.Color(), TColor(217, 217, 234));
    // The form paints its background itself, into any device context.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(SendMessageW(form.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(217, 217, 234));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// The window of a form made with an owner is owned by the owner's window, so
// that it stays above it and a modal show can disable it (the rest of modal
// show is the contract's).
TEST_F(Win32Gui, AnOwnedFormsWindowIsOwned)
{
    RecordingForm owner;
    auto* dialog = new TForm(&owner);
    EXPECT_EQ(GetWindow(dialog->Handle(), GW_OWNER), owner.Handle());
    EXPECT_EQ(owner.ComponentCount(), 1);
}

// ---- Label -------------------------------------------------------------

struct LabelFixture : Win32Gui {
    RecordingForm form;
    TLabel* label = nullptr;
    std::vector<std::string> events;

    void SetUp() override
    {
        Win32Gui::SetUp();
        form.SetClientSize(374, 332);
        label = new TLabel(&form);
        label->SetBounds(93, 15, 273, 20);
        label->OnDblClick = [this](TObject* s) { events.push_back(s == label ? "dbl" : "?"); };
        label->OnMouseEnter = [this](TObject*) { events.push_back("enter"); };
        label->OnMouseLeave = [this](TObject*) { events.push_back("leave"); };
    }
    HWND window() const { return Win32Native(label); }
};

TEST_F(LabelFixture, IsAChildWindowInPlace)
{
    EXPECT_EQ(GetParent(window()), form.Handle());
    EXPECT_EQ(label->Left(), 93);
    EXPECT_EQ(label->Top(), 15);
    EXPECT_EQ(label->Width(), 273);
    EXPECT_EQ(label->Height(), 20);
    label->SetCaption("обработка: 42%");
    EXPECT_EQ(label->Caption(), "обработка: 42%");
    EXPECT_EQ(windowText(window()), L"\x043E\x0431\x0440\x0430\x0431\x043E\x0442\x043A\x0430: 42%");
}

TEST_F(LabelFixture, MouseEventsFromItsMessages)
{
    SendMessageW(window(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageW(window(), WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));  // still inside: no second enter
    SendMessageW(window(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(6, 5));
    SendMessageW(window(), WM_MOUSELEAVE, 0, 0);
    SendMessageW(window(), WM_MOUSEMOVE, 0, MAKELPARAM(7, 5));
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "dbl", "leave", "enter"}));
}

// Renders the window's client area as WM_PRINTCLIENT asks it to, and counts
// the pixels of one colour.
struct Rendered {
    int count = 0;
    COLORREF corner = 0;
};

Rendered render(HWND window, int width, int height, COLORREF colour)
{
    const std::vector<COLORREF> pixels = TestPrintClient(window, width, height);
    Rendered out;
    out.corner = pixels.empty() ? 0 : pixels.front();
    out.count = static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
    return out;
}

TEST_F(LabelFixture, PaintsItsTextInItsFontColourOverTheFormsBackground)
{
    form.SetColor(TColor(217, 217, 234));
    label->SetFont("Arial", 15);
    label->SetAlignment(TAlignment::taCenter);
    EXPECT_EQ(render(window(), 273, 20, RGB(0, 0, 128)).count, 0);  // no caption yet
    label->SetCaption("d41d8cd98f00b204e9800998ecf8427e");
    for (const TColor colour : {clNavy, clPurple, clBlue}) {
        label->SetFontColor(colour);
        EXPECT_EQ(label->FontColor(), colour);
        const Rendered r = render(window(), 273, 20, ColorRefForTest(colour));
        EXPECT_GT(r.count, 50);
        EXPECT_EQ(r.corner, RGB(217, 217, 234));
    }
}

TEST_F(LabelFixture, HintOnlyWithShowHint)
{
    label->SetHint("двойной щелчёк - копировать в буфер");
    EXPECT_EQ(Win32TooltipText(label), "");
    label->SetShowHint(true);
    ASSERT_NE(Win32Tooltip(label), nullptr);
    EXPECT_EQ(windowClass(Win32Tooltip(label)), std::wstring(TOOLTIPS_CLASSW));
    EXPECT_EQ(Win32TooltipText(label), "двойной щелчёк - копировать в буфер");
    label->SetHint("");
    EXPECT_EQ(Win32TooltipText(label), "");
    label->SetHint("снова");
    EXPECT_EQ(Win32TooltipText(label), "снова");
    label->SetShowHint(false);
    EXPECT_EQ(Win32TooltipText(label), "");
}

TEST_F(LabelFixture, CursorFromTheScreensTable)
{
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    Screen->SetCursor(crHandPoint, reinterpret_cast<TCursorHandle>(hand));
    label->SetCursor(crHandPoint);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessageW(window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), hand);
    label->SetCursor(crDefault);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

// ---- Speed button --------------------------------------------------------

struct ButtonFixture : Win32Gui {
    RecordingForm form;
    TSpeedButton* button = nullptr;
    HWND focusTaker = nullptr;
    int clicks = 0;

    void SetUp() override
    {
        Win32Gui::SetUp();
        form.SetClientSize(374, 332);
        button = new TSpeedButton(&form);
        button->SetBounds(8, 10, 80, 25);
        button->SetCaption("Открыть");
        button->OnClick = [this](TObject* s) { clicks += s == button ? 1 : 100; };
        // A control that does take the focus, standing for the list.
        focusTaker = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 44, 100, 20,
                                     form.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        form.Show();
    }
    HWND window() const { return Win32Native(button); }
};

// The window paints the button with WM_PRINTCLIENT into a bitmap of its
// size, which starts white; each pixel in rows.
struct Printed {
    int width = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Printed print(HWND window, int width, int height)
{
    return Printed{width, TestPrintClient(window, width, height)};
}

TEST_F(ButtonFixture, IsAPaintedWindowThatIsNoStopForTheKeys)
{
    EXPECT_EQ(windowClass(window()), L"QuorvelGraphic");
    EXPECT_EQ(GetParent(window()), form.Handle());
    EXPECT_EQ(GetWindowLongPtrW(window(), GWL_STYLE) & WS_TABSTOP, 0);
    // The window holds the caption, for its preferred size.
    EXPECT_EQ(windowText(window()), L"\x041E\x0442\x043A\x0440\x044B\x0442\x044C");
    button->SetCaption("Стоп");
    EXPECT_EQ(button->Caption(), "Стоп");
    EXPECT_EQ(windowText(window()), L"\x0421\x0442\x043E\x043F");
}

TEST_F(ButtonFixture, PressAndReleaseClickAndLeaveTheFocus)
{
    SetFocus(focusTaker);
    ASSERT_EQ(GetFocus(), focusTaker);
    TestSendClick(window());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(GetFocus(), focusTaker);
    EXPECT_EQ(GetCapture(), nullptr) << "the mouse is let go";
    // Through the queue, as the system delivers a click.
    TestPostClick(window());
    EXPECT_EQ(clicks, 1);
    ProcessPostedMessages();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(GetFocus(), focusTaker);
    button->Click();
    EXPECT_EQ(clicks, 3);
}

// The press holds the mouse until the button goes up; when something else
// takes the mouse first, the press ends there without a click.
TEST_F(ButtonFixture, APressWhoseMouseIsTakenAwayDoesNotClick)
{
    const LPARAM middle = TestWindowMiddle(window());
    for (const bool toAnother : {false, true}) {
        SCOPED_TRACE(toAnother ? "taken by another window" : "let go");
        SendMessageW(window(), WM_LBUTTONDOWN, MK_LBUTTON, middle);
        EXPECT_EQ(GetCapture(), window());
        EXPECT_TRUE(button->Down());
        if (toAnother)
            SetCapture(focusTaker);
        else
            ReleaseCapture();
        EXPECT_FALSE(button->Down());
        // The release that comes later is no longer the button's.
        SendMessageW(window(), WM_LBUTTONUP, 0, middle);
        EXPECT_EQ(clicks, 0);
        ReleaseCapture();
    }
    // And the next whole click counts.
    TestSendClick(window());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, ShortCutClicksWhileItsWindowIsActive)
{
    button->SetShortCut(vkF1);
    MSG key{focusTaker, WM_KEYDOWN, VK_F1, 0, 0, {}};
    EXPECT_TRUE(Win32PreTranslate(key));
    EXPECT_EQ(clicks, 1);
    key.wParam = VK_F2;
    EXPECT_FALSE(Win32PreTranslate(key));
    EXPECT_EQ(clicks, 1);
    // Behind a modal loop's disabling, the key goes on unused.
    EnableWindow(form.Handle(), FALSE);
    key.wParam = VK_F1;
    EXPECT_FALSE(Win32PreTranslate(key));
    EnableWindow(form.Handle(), TRUE);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, DrawsItsEdgeAndCaption)
{
    const Printed drawn = print(window(), 80, 25);
    // The face in the button colour, and text pixels in the window text's.
    EXPECT_EQ(drawn.at(40, 2), GetSysColor(COLOR_BTNFACE));
    int dark = 0;
    for (int x = 10; x < 70; ++x)
        for (int y = 6; y < 19; ++y)
            dark += drawn.at(x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(dark, 20);
    // Flat, the face is the form's background until the mouse comes.
    button->SetFlat(true);
    form.SetColor(TColor(217, 217, 234));
    EXPECT_EQ(print(window(), 80, 25).at(40, 2), RGB(217, 217, 234));
    SendMessageW(window(), WM_MOUSEMOVE, 0, MAKELPARAM(40, 12));
    EXPECT_TRUE(button->Hot());
    EXPECT_NE(print(window(), 80, 25).at(40, 0), RGB(217, 217, 234)) << "an edge under the mouse";
}

TEST_F(ButtonFixture, DrawsItsGlyphBesideTheCaption)
{
    // Where the glyph goes: the left end of glyph and caption together.
    const auto faceInGlyphColumn = [this](int from) {
        const Printed drawn = print(window(), 80, 25);
        int other = 0;
        for (int x = from; x < from + 16; ++x)
            for (int y = 5; y < 20; ++y)
                other += drawn.at(x, y) != GetSysColor(COLOR_BTNFACE);
        return other;
    };
    button->SetCaption("");
    EXPECT_EQ(faceInGlyphColumn(32), 0);
    button->SetGlyph("open.svg");
    EXPECT_FALSE(button->Glyph().Empty());
    EXPECT_GT(faceInGlyphColumn(32), 30);  // the glyph alone, centred
    EXPECT_EQ(faceInGlyphColumn(8), 0);
    button->SetCaption("Открыть");
    EXPECT_GT(faceInGlyphColumn(8), 30);  // glyph and caption, centred together
}

// ---- List view and image list ---------------------------------------------

struct ListFixture : Win32Gui {
    RecordingForm form;
    TImageList* images = nullptr;
    TListView* list = nullptr;
    std::vector<std::pair<int, bool>> reports;
    int doubleClicks = 0;

    void SetUp() override
    {
        Win32Gui::SetUp();
        form.SetClientSize(374, 332);
        images = new TImageList(16, 16, &form);
        for (int k = 0; k < 15; ++k)
            images->AddResource("links/none" + std::to_string(k) + ".svg");
        list = new TListView(&form);
        list->SetBounds(8, 44, 358, 280);
        list->SetColumn("Полезные ссылки", 354);
        list->SetSmallImages(images);
        list->SetColor(TColor(231, 231, 241));
        for (int k = 0; k < 15; ++k)
            list->AddItem("Ссылка " + std::to_string(k), k, {"https://example.org/" + std::to_string(k)});
        list->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
            reports.emplace_back(item ? item->Index() : -1, selected);
        };
        list->OnDblClick = [this](TObject*) { ++doubleClicks; };
        form.Show();
    }
    HWND window() const { return Win32Native(list); }
    RECT itemRect(int index) const
    {
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessageW(window(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    LPARAM middleOf(int index) const
    {
        const RECT r = itemRect(index);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(ListFixture, ReportViewWithOneColumnAndPictures)
{
    EXPECT_EQ(windowClass(window()), std::wstring(WC_LISTVIEWW));
    const LONG_PTR style = GetWindowLongPtrW(window(), GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_TRUE(style & LVS_NOSORTHEADER);
    EXPECT_FALSE(style & LVS_SHOWSELALWAYS);  // selection drawn only while focused
    EXPECT_TRUE(GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(SendMessageW(window(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(SendMessageW(window(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & (LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE));
    EXPECT_EQ(SendMessageW(window(), LVM_GETBKCOLOR, 0, 0), RGB(231, 231, 241));

    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(window(), LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::wstring(text), L"\x041F\x043E\x043B\x0435\x0437\x043D\x044B\x0435 \x0441\x0441\x044B\x043B\x043A\x0438");
    EXPECT_EQ(column.cx, 354);
    EXPECT_FALSE(SendMessageW(window(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));

    ASSERT_EQ(SendMessageW(window(), LVM_GETITEMCOUNT, 0, 0), 15);
    EXPECT_EQ(images->Count(), 15);
    int w = 0;
    int h = 0;
    ImageList_GetIconSize(Win32Native(images), &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(window(), LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
              Win32Native(images));
    for (const int k : {0, 7, 14}) {
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_IMAGE;
        row.iItem = k;
        row.pszText = text;
        row.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(window(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        EXPECT_EQ(row.iImage, k);
        EXPECT_EQ(std::wstring(text), L"\x0421\x0441\x044B\x043B\x043A\x0430 " + std::to_wstring(k));
        EXPECT_EQ(list->Item(k)->SubItems().at(0), "https://example.org/" + std::to_string(k));
    }
}

// The list tells its parent of a double-click (NM_DBLCLK); the parent hands
// the note back to the list (the clicks themselves are the contract's).
TEST_F(ListFixture, TheDoubleClickNoteSentToTheParentReports)
{
    NMITEMACTIVATE note{};
    note.hdr.hwndFrom = window();
    note.hdr.code = NM_DBLCLK;
    note.iItem = 4;
    SendMessageW(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ListFixture, HotTrackingUnderlinesAndShowsTheHandSelectingNothing)
{
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    Screen->SetCursor(crHandPoint, reinterpret_cast<TCursorHandle>(hand));
    SendMessageW(window(), WM_MOUSEMOVE, 0, middleOf(6));
    ASSERT_EQ(list->HotItem(), list->Item(6));
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(reports.empty());

    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessageW(window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), hand);

    // Custom draw: the hot entry in an underlined font, the others as usual.
    const HDC dc = CreateCompatibleDC(nullptr);
    for (const int k : {6, 5}) {
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr.hwndFrom = window();
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(k);
        draw.nmcd.hdc = dc;
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        const LRESULT result = SendMessageW(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw));
        LOGFONTW font{};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
        EXPECT_EQ(result, k == 6 ? CDRF_NEWFONT : CDRF_DODEFAULT) << k;
        EXPECT_EQ(font.lfUnderline != 0, k == 6) << k;
    }
    DeleteDC(dc);

    // Below the last entry nothing is hot; leaving the list ends it too.
    list->SetBounds(8, 0, 358, 330);
    SendMessageW(window(), WM_MOUSEMOVE, 0, MAKELPARAM(50, itemRect(14).bottom + 5));
    EXPECT_EQ(list->HotItem(), nullptr);
    SendMessageW(window(), WM_MOUSEMOVE, 0, middleOf(1));
    EXPECT_EQ(list->HotItem(), list->Item(1));
    SendMessageW(window(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(list->HotItem(), nullptr);
    EXPECT_EQ(list->ItemIndex(), -1);
}

// ---- Open dialog -----------------------------------------------------------

struct DialogAnswer {
    const char* name;
    std::optional<std::wstring> answer;
    bool chosen;
    std::string fileName;  // afterwards
};

class OpenDialogAnswers : public Win32Gui, public ::testing::WithParamInterface<DialogAnswer> {
protected:
    void TearDown() override
    {
        SetOpenDialogAnswerHook(nullptr);
        Win32Gui::TearDown();
    }
};

TEST_P(OpenDialogAnswers, PreparedAsTheWindowNeedsAndAnswered)
{
    const DialogAnswer& c = GetParam();
    RecordingForm form;
    TOpenDialog dialog(&form);
    dialog.Filter = "Все файлы (*.*)|*.*";
    dialog.FileName = "C:\\Документы\\прошлый.bin";
    std::wstring filter;
    std::wstring offered;
    DWORD flags = 0;
    HWND owner = nullptr;
    const wchar_t* title = L"not asked";
    SetOpenDialogAnswerHook([&](const OPENFILENAMEW& prepared) {
        for (const wchar_t* p = prepared.lpstrFilter; p && *p; p += wcslen(p) + 1)
            filter += std::wstring(p) + L"|";
        offered = prepared.lpstrFile;
        flags = prepared.Flags;
        owner = prepared.hwndOwner;
        title = prepared.lpstrTitle;
        return c.answer;
    });
    EXPECT_EQ(dialog.Execute(), c.chosen) << c.name;
    EXPECT_EQ(dialog.FileName, c.fileName) << c.name;
    EXPECT_EQ(filter, L"\x0412\x0441\x0435 \x0444\x0430\x0439\x043B\x044B (*.*)|*.*|");
    EXPECT_EQ(offered, L"C:\\\x0414\x043E\x043A\x0443\x043C\x0435\x043D\x0442\x044B\\\x043F\x0440\x043E\x0448\x043B\x044B\x0439.bin");
    EXPECT_EQ(flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT), 0u);
    EXPECT_TRUE(flags & OFN_HIDEREADONLY);
    EXPECT_TRUE(flags & OFN_ENABLESIZING);
    EXPECT_TRUE(flags & OFN_NOCHANGEDIR);
    EXPECT_EQ(owner, form.Handle());
    EXPECT_EQ(title, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Win32Gui, OpenDialogAnswers,
    ::testing::Values(
        DialogAnswer{"cancel", std::nullopt, false, "C:\\Документы\\прошлый.bin"},
        DialogAnswer{"empty", std::wstring(), false, "C:\\Документы\\прошлый.bin"},
        DialogAnswer{"cyrillic", std::wstring(L"D:\\\x0444\x0430\x0439\x043B.txt"), true, "D:\\файл.txt"},
        // Outside Windows-1251: Greek and a character beyond the BMP.
        DialogAnswer{"beyond1251", std::wstring(L"D:\\\x03B1\x03B2\xD83D\xDE00.bin"), true, "D:\\αβ😀.bin"}),
    [](const ::testing::TestParamInfo<DialogAnswer>& info) { return std::string(info.param.name); });

// ---- Clipboard -------------------------------------------------------------

TEST_F(Win32Gui, ClipboardHoldsUnicodeText)
{
    for (const std::string text : {"d41d8cd98f00b204e9800998ecf8427e", "", "обработка: 5% αβ😀"}) {
        Clipboard().SetAsText(text);
        EXPECT_EQ(Clipboard().AsText(), text);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        const auto* raw = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(std::wstring(raw), TestUtf16(text));
        GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
        CloseClipboard();
    }
}

TEST_F(Win32Gui, ClipboardHeldByAnotherGoesToTheErrorBox)
{
    Clipboard().SetAsText("before");
    std::atomic<int> stage{0};
    // Another thread, with a window of its own, holds the clipboard open.
    std::thread holder([&] {
        const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                            GetModuleHandleW(nullptr), nullptr);
        stage = OpenClipboard(window) ? 1 : -1;
        while (stage == 1)
            Sleep(1);
        CloseClipboard();
        DestroyWindow(window);
    });
    while (stage == 0)
        Sleep(1);
    ASSERT_EQ(stage, 1);
    EXPECT_FALSE(CallHandler([] { Clipboard().SetAsText("digest"); }));
    stage = 2;
    holder.join();
    ASSERT_EQ(Win32GuiEnvironment::errorBoxes().size(), 1u);
    EXPECT_EQ(Win32GuiEnvironment::errorBoxes()[0].first, "Talvane Team");
    EXPECT_EQ(Win32GuiEnvironment::errorBoxes()[0].second.rfind("Cannot open clipboard", 0), 0u);
    EXPECT_EQ(Clipboard().AsText(), "before");
}

// A block that another program filled without a terminating zero is read no
// further than its end. (Wine itself puts a zero in its last unit.)
TEST_F(Win32Gui, ClipboardTextEndsWithItsBlock)
{
    const std::wstring all = TestSetUnterminatedText(L"0123456789abcdef");
    ASSERT_FALSE(all.empty());
    const std::string whole = "0123456789abcdef" + std::string(all.size() - 16, ' ');
    for (const std::string& read :
         {Clipboard().AsText(), ClipboardHooks::ReadText(ClipboardReadLimit, ClipboardWaitMs).value_or("none")}) {
        EXPECT_GE(read.size() + 1, whole.size()) << read;
        EXPECT_EQ(whole.substr(0, read.size()), read);
    }
}

// The backend reads not much more than the limit, and never half a
// character: UTF-16 units are cut before a pair that the limit would split.
struct ReadLimitCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string read;  // what the backend gives
};

void PrintTo(const ReadLimitCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string grin = "\xF0\x9F\x98\x80";  // beyond the basic plane: two UTF-16 units

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

const ReadLimitCase readLimitCases[] = {
    {"ShortText", "9e107d9d372bb6826bd81d3542a419d6", 4096, "9e107d9d372bb6826bd81d3542a419d6"},
    {"LongAsciiText", std::string(1000000, 'a'), 4096, std::string(4097, 'a')},
    {"PairWhole", std::string(4095, 'a') + grin + "bbb", 4096, std::string(4095, 'a') + grin},
    {"PairCutByTheLimit", std::string(4096, 'a') + grin + "bbb", 4096, std::string(4096, 'a')},
    // Two bytes of UTF-8 to a unit: the limit is reached in fewer units.
    {"Cyrillic", std::string(3000, 'a') + repeated("щ", 100), 3050, std::string(3000, 'a') + repeated("щ", 51)},
};

class ClipboardBackendRead : public Win32Gui, public ::testing::WithParamInterface<ReadLimitCase> {};

TEST_P(ClipboardBackendRead, ReadsNotMuchMoreThanTheLimit)
{
    const ReadLimitCase& c = GetParam();
    Clipboard().SetAsText(c.text);
    EXPECT_EQ(ClipboardHooks::ReadText(c.limit, ClipboardWaitMs), c.read);
}

INSTANTIATE_TEST_SUITE_P(Win32Gui, ClipboardBackendRead, ::testing::ValuesIn(readLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The request's answer: at most the limit, cut at a character's end.
TEST_F(Win32Gui, ClipboardRequestCutsAtTheLimit)
{
    const std::pair<std::string, std::string> cases[] = {
        {std::string(100000, 'z'), std::string(ClipboardReadLimit, 'z')},
        // The character that crosses the limit is left out whole.
        {std::string(ClipboardReadLimit - 1, 'z') + grin, std::string(ClipboardReadLimit - 1, 'z')},
    };
    for (const auto& [text, expected] : cases) {
        Clipboard().SetAsText(text);
        TClipboardTextRequest request;
        std::optional<std::optional<std::string>> answer;
        request.Start([&](const std::optional<std::string>& held) { answer = held; });
        ASSERT_TRUE(WaitUntil([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ(**answer, expected);
    }
}

// ---- A clipboard that holds HTML, as a browser leaves it ----------------

// A block of the "HTML Format" as browsers write it: a header of ten-digit
// byte offsets, then the page's HTML around the copied fragment.
std::string htmlFormatBlock(const std::string& before, const std::string& fragment, const std::string& after)
{
    const auto offset = [](std::size_t value) {
        const std::string digits = std::to_string(value);
        std::string number(digits.size() < 10 ? 10 - digits.size() : 0, '0');
        number += digits;
        return number;
    };
    const auto header = [&](std::size_t startHtml, std::size_t endHtml, std::size_t startFragment,
                            std::size_t endFragment) {
        std::string text = "Version:0.9\r\nStartHTML:";
        text += offset(startHtml);
        text += "\r\nEndHTML:";
        text += offset(endHtml);
        text += "\r\nStartFragment:";
        text += offset(startFragment);
        text += "\r\nEndFragment:";
        text += offset(endFragment);
        text += "\r\n";
        return text;
    };
    const std::size_t start = header(0, 0, 0, 0).size();
    std::string block = header(start, start + before.size() + fragment.size() + after.size(), start + before.size(),
                               start + before.size() + fragment.size());
    block += before;
    block += fragment;
    block += after;
    return block;
}

// Puts the HTML block on the clipboard through the Windows API, as another
// program does, with the text beside it when there is one; nothing else.
bool putHtmlOnClipboard(const std::string& block, const std::optional<std::wstring>& text = std::nullopt)
{
    // A clipboard emptied for no window takes no data.
    static const HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                              GetModuleHandleW(nullptr), nullptr);
    const auto memory = [](const void* bytes, std::size_t size) {
        // With a zero after it, as browsers end the format's text.
        const HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + sizeof(wchar_t));
        std::memcpy(GlobalLock(handle), bytes, size);
        GlobalUnlock(handle);
        return handle;
    };
    // Another reader may hold the clipboard open for a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!OpenClipboard(owner)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(10);
    }
    EmptyClipboard();
    const UINT htmlFormat = RegisterClipboardFormatW(L"HTML Format");
    bool put = SetClipboardData(htmlFormat, memory(block.data(), block.size())) != nullptr;
    if (text)
        put = SetClipboardData(CF_UNICODETEXT, memory(text->c_str(), text->size() * sizeof(wchar_t))) != nullptr && put;
    CloseClipboard();
    return put;
}

std::optional<std::string> requestAnswer()
{
    TClipboardTextRequest request;
    std::optional<std::optional<std::string>> answer;
    request.Start([&](const std::optional<std::string>& held) { answer = held; });
    EXPECT_TRUE(WaitUntil([&] { return answer.has_value(); })) << "no answer";
    return answer.value_or(std::nullopt);
}

const std::string htmlDigest = "9e107d9d372bb6826bd81d3542a419d6";
// Two bytes a letter before the fragment: its offsets count bytes.
const std::string pageBefore = "<html><body><h1>\xD0\xA1\xD1\x83\xD0\xBC\xD0\xBC\xD1\x8B</h1><!--StartFragment-->";
const std::string pageAfter = "<!--EndFragment--><p>\xD0\xB5\xD1\x89\xD1\x91</p></body></html>";

struct HtmlClipboardCase {
    const char* name;
    std::string block;
    std::optional<std::wstring> text;  // beside the HTML
    std::string answer;
};

void PrintTo(const HtmlClipboardCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string withOffset(std::string block, const std::string& name, const std::string& value)
{
    const std::size_t at = block.find(name) + name.size() + 1;
    block.replace(at, block.find('\r', at) - at, value);
    return block;
}

std::string rowOf(const std::string& name, const std::string& digest)
{
    std::string row = "<table><tbody><tr><td>";
    row += name;
    row += "</td><td><code>";
    row += digest;
    row += "</code></td></tr></tbody></table>";
    return row;
}

std::string textOfRow(const std::string& name, const std::string& digest)
{
    std::string text = name;
    text += '\t';
    text += digest;
    text += '\n';
    return text;
}

// The whole page's text, as the fragment's offsets are bad.
std::string pageTextOf(const std::string& row)
{
    std::string text = "\xD0\xA1\xD1\x83\xD0\xBC\xD0\xBC\xD1\x8B\n";
    text += row;
    text += "\xD0\xB5\xD1\x89\xD1\x91\n";
    return text;
}

const HtmlClipboardCase htmlClipboardCases[] = {
    {"Fragment", htmlFormatBlock(pageBefore, rowOf("fox.txt", htmlDigest), pageAfter), std::nullopt,
     textOfRow("fox.txt", htmlDigest)},
    {"CyrillicFragment", htmlFormatBlock(pageBefore, rowOf("\xD1\x84.txt", htmlDigest), pageAfter), std::nullopt,
     textOfRow("\xD1\x84.txt", htmlDigest)},
    // Offsets past the block's end: the whole page.
    {"BadOffsets",
     withOffset(htmlFormatBlock(pageBefore, rowOf("fox.txt", htmlDigest), pageAfter), "EndFragment", "0000099999"),
     std::nullopt, pageTextOf(textOfRow("fox.txt", htmlDigest))},
    {"TextBesideTheHtml", htmlFormatBlock(pageBefore, rowOf("fox.txt", "d41d8cd98f00b204e9800998ecf8427e"), pageAfter),
     std::wstring(L"9e107d9d372bb6826bd81d3542a419d6"), htmlDigest},
};

class ClipboardHtml : public Win32Gui, public ::testing::WithParamInterface<HtmlClipboardCase> {};

TEST_P(ClipboardHtml, HtmlAloneIsReadAsItsText)
{
    const HtmlClipboardCase& c = GetParam();
    ASSERT_TRUE(putHtmlOnClipboard(c.block, c.text));
    EXPECT_EQ(requestAnswer(), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Win32Gui, ClipboardHtml, ::testing::ValuesIn(htmlClipboardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The backend reads not much more of the fragment than the limit, and the
// request's answer is cut as text is.
TEST_F(Win32Gui, ClipboardHtmlIsReadToTheLimit)
{
    const std::string fragment(100000, 'a');
    ASSERT_TRUE(putHtmlOnClipboard(htmlFormatBlock("<html><body>", fragment, "</body></html>")));
    EXPECT_EQ(ClipboardHooks::ReadHtml(4096, ClipboardWaitMs), std::string(4097, 'a'));
    EXPECT_EQ(ClipboardHooks::ReadText(4096, ClipboardWaitMs), std::nullopt);
    EXPECT_EQ(requestAnswer(), std::string(ClipboardReadLimit, 'a'));
    // Text of the program's own takes the HTML's place.
    Clipboard().SetAsText(htmlDigest);
    EXPECT_EQ(ClipboardHooks::ReadHtml(4096, ClipboardWaitMs), std::nullopt);
    EXPECT_EQ(requestAnswer(), htmlDigest);
}

// Owners that freeze a reader: the request answers without the main thread
// ever waiting for them, and an owner that does not answer is not asked to
// render at all. Each owner holds the reader until the test releases it, and
// the main thread is seen handling its messages while the reader waits.
struct OwnerCase {
    const char* name;
    TestClipboardOwner::Kind kind;
    bool answered;  // the request gives the text
};

void PrintTo(const OwnerCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClipboardOwners : public Win32Gui, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ClipboardOwners, TheMainThreadNeverWaits)
{
    const OwnerCase& c = GetParam();
    const std::string text = "d41d8cd98f00b204e9800998ecf8427e  empty.bin";
    TestClipboardOwner owner(c.kind, text);
    ASSERT_TRUE(owner.Offered());
    const int threadsBefore = UnnamedThreadCountAtRest();

    TClipboardTextRequest request;
    std::optional<std::optional<std::string>> answer;
    // A probe counts while the request still waits for its answer.
    owner.NoteOnProbe([&] { return request.Pending() && !answer.has_value(); });
    request.Start([&](const std::optional<std::string>& held) { answer = held; });
    EXPECT_TRUE(request.Pending());
    if (c.kind != TestClipboardOwner::Kind::Stuck) {
        // Answered whether it is alive: then asked to render, which it holds.
        ASSERT_TRUE(WaitUntil([&] { return owner.RenderRequests() > 0; }));
    }
    // The main thread handles its messages while the reader waits.
    EXPECT_TRUE(WaitUntil([&] { return owner.HandledWhileWaiting() > 0; })) << "the main thread waited";
    EXPECT_FALSE(owner.ProbeLost()) << "the main thread waited";
    if (c.kind == TestClipboardOwner::Kind::Slow) {
        // Nothing comes until the owner renders.
        EXPECT_FALSE(answer.has_value());
        EXPECT_TRUE(request.Pending());
        owner.Release();
    }
    if (c.kind == TestClipboardOwner::Kind::NeverRenders) {
        // Held by the owner for good: nothing comes, the request is let go
        // at once, and its answer, should one come, is dropped.
        EXPECT_FALSE(answer.has_value());
        request.Cancel();
        EXPECT_FALSE(request.Pending());
        owner.Release();
        // Its reader, let go by the owner, ends, and whatever it had to hand
        // back is handed meanwhile. (Fewer threads than before: one of an
        // earlier test has been taken down meanwhile.)
        EXPECT_TRUE(WaitUntil([&] { return UnnamedThreadCount() <= threadsBefore; })) << "the reader never ended";
        ProcessPostedMessages();
        EXPECT_FALSE(answer.has_value());
    } else {
        ASSERT_TRUE(WaitUntil([&] { return answer.has_value(); }));
        EXPECT_TRUE(WaitUntil([&] { return !request.Pending(); }));
        EXPECT_EQ(answer->has_value(), c.answered);
        if (c.answered) {
            EXPECT_EQ(**answer, text);
            EXPECT_EQ(owner.RenderRequests(), 1);
        } else {
            // Given up while the owner, stuck until released, still left its
            // question unanswered; never asked to render.
            EXPECT_GE(owner.HeldRequests(), 1);
            EXPECT_EQ(owner.RenderRequests(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Win32Gui, ClipboardOwners,
                         ::testing::Values(OwnerCase{"Stuck", TestClipboardOwner::Kind::Stuck, false},
                                           OwnerCase{"Slow", TestClipboardOwner::Kind::Slow, true},
                                           OwnerCase{"NeverRenders", TestClipboardOwner::Kind::NeverRenders, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Shell -----------------------------------------------------------------

TEST_F(Win32Gui, ShellOpenAsksForTheOpenVerbShownByDefault)
{
    std::vector<std::wstring> asked;
    int show = -1;
    bool answer = true;
    SetShellExecuteHook([&](const std::wstring& verb, const std::wstring& target, int mode) {
        asked.push_back(verb + L" " + target);
        show = mode;
        return answer;
    });
    EXPECT_TRUE(ShellOpen("https://ru.wikipedia.org/wiki/Хеш-функция"));
    answer = false;
    EXPECT_FALSE(ShellOpen("mailto:someone@example.org"));
    SetShellExecuteHook(nullptr);
    EXPECT_EQ(asked, (std::vector<std::wstring>{
                         L"open https://ru.wikipedia.org/wiki/\x0425\x0435\x0448-\x0444\x0443\x043D\x043A\x0446\x0438\x044F",
                         L"open mailto:someone@example.org"}));
    EXPECT_EQ(show, SW_SHOWDEFAULT);
}

// ---- Panel, bevel, image and the move by the background ---------------------

struct PanelFixture : Win32Gui {
    RecordingForm form;
    TPanel* panel = nullptr;
    TBevel* bevel = nullptr;
    TImage* image = nullptr;
    TLabel* label = nullptr;
    std::vector<std::string> presses;

    void SetUp() override
    {
        Win32Gui::SetUp();
        form.SetBorder(TFormBorderStyle::bsNone, {false, false, false});
        form.SetClientSize(320, 160);
        panel = new TPanel(&form);
        panel->SetBounds(0, 0, 320, 160);
        panel->SetColor(TColor(217, 217, 234));
        panel->SetBevelOuter(TPanelBevel::bvRaised);
        bevel = new TBevel(panel);
        bevel->SetBounds(14, 70, 292, 2);
        bevel->SetShape(TBevelShape::bsTopLine);
        image = new TImage(panel);
        image->SetBounds(14, 12, 48, 48);
        label = new TLabel(panel);
        label->SetBounds(76, 20, 200, 32);
        label->SetCaption("Quorvel");
        panel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState, int x, int y) {
            const char* name = b == TMouseButton::mbLeft ? "left" : b == TMouseButton::mbRight ? "right" : "middle";
            presses.push_back(std::string(s == panel ? "" : "?") + name + "@" + std::to_string(x) + "," +
                              std::to_string(y));
        };
        form.Show();
    }
    void TearDown() override
    {
        SetSystemMoveHook(nullptr);
        Win32Gui::TearDown();
    }
};

TEST_F(PanelFixture, PressesReachThePanelThroughLabelsImagesAndBevels)
{
    const HWND panelWindow = Win32Native(panel);
    SendMessageW(panelWindow, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 120));
    SendMessageW(panelWindow, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 6));
    // A press on the label goes on to the panel at the panel's own place.
    SendMessageW(Win32Native(label), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    EXPECT_EQ(GetCapture(), panelWindow);
    SendMessageW(panelWindow, WM_LBUTTONUP, 0, 0);
    EXPECT_NE(GetCapture(), panelWindow);
    EXPECT_EQ(presses, (std::vector<std::string>{"right@200,120", "middle@5,6", "left@79,24"}));
    // The image and the bevel are not there for the mouse.
    for (TControl* see_through : {static_cast<TControl*>(image), static_cast<TControl*>(bevel)})
        EXPECT_EQ(SendMessageW(Win32Native(see_through), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    POINT atImage{30, 30};
    ClientToScreen(panelWindow, &atImage);
    EXPECT_EQ(ChildWindowFromPointEx(panelWindow, POINT{30, 30}, CWP_SKIPINVISIBLE), Win32Native(image));
}

TEST_F(PanelFixture, PanelAndBevelPaint)
{
    EXPECT_EQ(panel->Color(), TColor(217, 217, 234));
    EXPECT_EQ(panel->BevelOuter(), TPanelBevel::bvRaised);
    const Rendered inside = render(Win32Native(panel), 320, 160, RGB(217, 217, 234));
    EXPECT_GT(inside.count, 320 * 150);
    EXPECT_NE(inside.corner, RGB(217, 217, 234));  // the raised edge
    panel->SetBevelOuter(TPanelBevel::bvNone);
    EXPECT_EQ(render(Win32Native(panel), 320, 160, RGB(217, 217, 234)).corner, RGB(217, 217, 234));
    // The etched top line: two rows of other colours over the panel's.
    const Rendered line = render(Win32Native(bevel), 292, 2, RGB(217, 217, 234));
    EXPECT_EQ(line.count, 0);
    // The label on the panel shows the panel's colour around its text.
    EXPECT_EQ(render(Win32Native(label), 200, 32, RGB(217, 217, 234)).corner, RGB(217, 217, 234));
}

struct MoveCase {
    const char* name;
    UINT press;
    WPARAM keys;
    bool moves;
};

class SystemMoveByPress : public PanelFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SystemMoveByPress, OnlyTheLeftButtonHandsTheWindowOver)
{
    const MoveCase& c = GetParam();
    std::vector<TForm*> moved;
    panel->OnMouseDown = [](TObject* sender, TMouseButton button, TShiftState, int, int) {
        if (button == TMouseButton::mbLeft)
            BeginSystemMove(dynamic_cast<TControl*>(sender));
    };
    SetSystemMoveHook([&](TForm* window) {
        moved.push_back(window);
        return true;
    });
    SendMessageW(Win32Native(panel), c.press, c.keys, MAKELPARAM(40, 100));
    EXPECT_EQ(moved, c.moves ? std::vector<TForm*>{&form} : std::vector<TForm*>{}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Win32Gui, SystemMoveByPress,
                         ::testing::Values(MoveCase{"left", WM_LBUTTONDOWN, MK_LBUTTON, true},
                                           MoveCase{"right", WM_RBUTTONDOWN, MK_RBUTTON, false},
                                           MoveCase{"middle", WM_MBUTTONDOWN, MK_MBUTTON, false}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Records the messages a window gets; swallows the caption press, which
// would otherwise start the system's move loop.
LRESULT CALLBACK recordMessages(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR log)
{
    auto* out = reinterpret_cast<std::vector<std::string>*>(log);
    if (msg == WM_LBUTTONUP || msg == WM_NCLBUTTONDOWN) {
        out->push_back(std::string(msg == WM_LBUTTONUP ? "LBUTTONUP" : "NCLBUTTONDOWN") + " " +
                       std::to_string(wParam) + " " + std::to_string(lParam) + (GetCapture() ? " captured" : ""));
        if (msg == WM_NCLBUTTONDOWN)
            return 0;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

TEST_F(PanelFixture, SystemMoveSendsTheReleaseThenTheCaptionPress)
{
    std::vector<std::string> log;
    SetWindowSubclass(Win32Native(panel), recordMessages, 1, reinterpret_cast<DWORD_PTR>(&log));
    SetWindowSubclass(form.Handle(), recordMessages, 1, reinterpret_cast<DWORD_PTR>(&log));
    panel->OnMouseDown = [](TObject* sender, TMouseButton, TShiftState, int, int) {
        EXPECT_TRUE(BeginSystemMove(dynamic_cast<TControl*>(sender)));
    };
    SendMessageW(Win32Native(panel), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 100));
    // The panel's press ends (its capture released) before the caption press.
    EXPECT_EQ(log, (std::vector<std::string>{"LBUTTONUP 0 0 captured", "NCLBUTTONDOWN 2 0"}));
    RemoveWindowSubclass(Win32Native(panel), recordMessages, 1);
    RemoveWindowSubclass(form.Handle(), recordMessages, 1);
}

// ---- Pictures from the program's resources ----------------------------------

TEST_F(Win32Gui, PicturesComeFromTheResources)
{
    RecordingForm form;
    form.SetIcon("quorvel.svg");
    EXPECT_NE(SendMessageW(form.Handle(), WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_NE(SendMessageW(form.Handle(), WM_GETICON, ICON_BIG, 0), 0);

    TImageList images(16, 16, &form);
    EXPECT_EQ(images.AddResource("links/l00_rfc1321.svg"), 0);
    EXPECT_EQ(images.AddResource("links/missing.svg"), 1);  // keeps its place
    EXPECT_EQ(images.AddResource("open.svg"), 2);
    EXPECT_EQ(images.Count(), 3);

    auto* image = new TImage(&form);
    image->SetBounds(0, 0, 48, 48);
    EXPECT_FALSE(image->LoadPicture("nothing.svg"));
    EXPECT_EQ(render(Win32Native(image), 48, 48, GetSysColor(COLOR_BTNFACE)).count, 48 * 48);
    EXPECT_TRUE(image->LoadPicture("quorvel.svg"));
    EXPECT_LT(render(Win32Native(image), 48, 48, GetSysColor(COLOR_BTNFACE)).count, 48 * 48 - 200);
}

// ---- The program's arguments -----------------------------------------------

struct ArgumentsCase {
    const char* name;
    const wchar_t* commandLine;
    std::vector<std::string> arguments;
};

class ProgramArguments : public Win32Gui, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(ProgramArguments, FromTheWideCommandLineAsUtf8)
{
    EXPECT_EQ(Win32CommandLineArguments(GetParam().commandLine), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Win32Gui, ProgramArguments,
    ::testing::Values(ArgumentsCase{"none", L"Quorvel.exe", {}},
                      // As the shell's "Open with" and "Send to" pass a file: quoted.
                      ArgumentsCase{"a_quoted_path",
                                    L"\"C:\\Program Files\\Quorvel.exe\" \"C:\\Мои файлы\\образ диска.iso\"",
                                    {"C:\\Мои файлы\\образ диска.iso"}},
                      ArgumentsCase{"beyond_1251", L"Quorvel.exe D:\\αλεπού\\狐🦊.txt", {"D:\\αλεπού\\狐🦊.txt"}},
                      ArgumentsCase{"two", L"Quorvel.exe a.bin -x", {"a.bin", "-x"}}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

TEST_F(Win32Gui, ApplicationHoldsTheProgramsOwnArguments)
{
    EXPECT_EQ(Application->Arguments(), Win32CommandLineArguments(GetCommandLineW()));
}

}  // namespace
