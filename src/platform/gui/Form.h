#pragma once
// A top-level window with a handle for posted messages, a creation event run
// at the end of the window's construction, a close event that decides what
// closing does, key events, and a modal show. A form owned by another form is
// that form's dialog: it stays in front of it, has no taskbar entry of its
// own, and goes with it.

#include "Controls.h"
#include "Messages.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class TCloseAction {
    caNone,      // the window stays open
    caHide,      // the window is hidden
    caFree,      // the window is hidden and then destroyed
    caMinimize,  // the window is minimised instead
};

// What a window's taskbar button shows of a long task.
enum class TTaskbarProgress {
    tbpNone,    // nothing
    tbpNormal,  // the task's percentage
    tbpError,   // the task failed
};

enum class TFormBorderStyle {
    bsSizeable,  // resizable frame
    bsSingle,    // fixed-size frame
    bsDialog,    // fixed-size dialog frame
    bsNone,      // no frame at all
};

struct TBorderIcons {
    bool SystemMenu = true;  // includes the close button
    bool Minimize = true;
    bool Maximize = true;
};

// Where the window appears when it is first shown.
enum class TPosition {
    poDesigned,         // at Left and Top
    poOwnerFormCenter,  // centred on the owner's window
};

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// Files dragged over or dropped on a form: their local paths, as the file
// system spells them (bytes on POSIX systems, UTF-8 on Windows).
using TDragFilesEvent = std::function<bool(TObject* Sender, const std::vector<std::string>& Paths)>;
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Paths)>;

// What a drag offers to do with what it carries, and what a window answers.
using TDropActions = unsigned;
inline constexpr TDropActions daNone = 0;
inline constexpr TDropActions daCopy = 1u << 0;
inline constexpr TDropActions daMove = 1u << 1;
inline constexpr TDropActions daLink = 1u << 2;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    // The handle that PostMessage uses to reach this window.
    HWND Handle() const;

    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_caption; }
    void SetBorder(TFormBorderStyle style, TBorderIcons icons);
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    // Size of the client area; fixed unless the border is sizeable.
    void SetClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetPosition(TPosition position) { m_position = position; }
    TPosition Position() const { return m_position; }
    void SetColor(TColor color);
    TColor Color() const { return m_color; }
    // The window's icon: a picture of the program's resources, named by its
    // path there, such as "quorvel.svg".
    void SetIcon(const std::string& resource);
    const std::string& Icon() const { return m_icon; }

    // The screen's pixels per inch where the window is. Its layout, fonts
    // and pictures are given for 96 and scaled by this.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    // After the window has been laid out again for a screen of another
    // density: a form that sizes anything by its content sizes it again.
    TControlEvent OnAfterMonitorDpiChanged;

    // The control of this window that has the keyboard focus, or had it when
    // the window last lost the activation: each time the window is activated
    // again (a dialog or another program closed or left, the window restored)
    // the focus goes back to it.
    TControl* ActiveControl() const;
    void SetActiveControl(TControl* control);

    // Asks the window to close, as a close request from the desktop does.
    void Close();
    // Shows the window modally and returns ModalResult once it has closed.
    // The program's other windows take no input meanwhile.
    int ShowModal();
    int ModalResult = mrNone;

    TControlEvent OnCreate;
    TCloseEvent OnClose;
    // Keys that reach the window itself: no control of it took them.
    TKeyEvent OnKeyDown;

    // --- Key preview ---
    // When on, OnKeyDown sees every key pressed in the window before the
    // control that has the focus does, and is not called again if that
    // control leaves the key alone; a key the handler sets to 0 goes no
    // further. The windows' own shortcuts come first.
    bool KeyPreview = false;
    // --- Files dropped on the window -----------------------------------
    // Whether the window, anywhere on it, takes files dragged from the
    // desktop. While a drag moves over it, OnDragFiles says whether a drop
    // of its paths would be taken; a refusal shows the platform's "no drop"
    // cursor. A drag that carries anything but local files is refused
    // without asking. A drop reaches OnDropFiles only when OnDragFiles, asked
    // again at that moment, still takes it.
    void SetAcceptFiles(bool accept);
    bool AcceptFiles() const { return m_acceptFiles; }
    TDragFilesEvent OnDragFiles;
    TDropFilesEvent OnDropFiles;
    // --- end of files dropped ------------------------------------------

    // The window's taskbar button shows a task's progress (0 to 100) or its
    // failure; where the desktop shows no such thing, the state is kept and
    // nothing shows.
    void SetTaskbarProgress(TTaskbarProgress state, int percent = 0);
    TTaskbarProgress TaskbarProgressState() const { return m_taskbarProgress; }
    int TaskbarProgressPercent() const { return m_taskbarPercent; }

    // --- The close rule, for the backends ---
    // A request to close the window (the desktop's close box, Close()):
    // OnClose decides what it does, from caHide; a handler that fails keeps
    // the window open (caNone). A window that closes is hidden, and released
    // once the loop gets to it for caFree; a modal show it ends returns
    // mrCancel unless a result was set; closing the main form ends Run.
    void DoCloseRequest();

    // --- The posted messages, for the backends ---
    // A message posted to Handle() has come: WndProc handles it, as a
    // handler of the program's is called.
    void DoMessage(TMessage& message);

    // --- The drop rules, for the backends ---
    // The answer to a drag over the window that carries these local paths
    // (none: it carries anything else) and offers these actions: a copy, or
    // a link where no copy is offered, never a move, which would tell the
    // source to delete what the window only reads; nothing while a modal
    // loop serves another window, as for a click, nor when OnDragFiles
    // declines.
    TDropActions DoDragFiles(const std::optional<std::vector<std::string>>& paths, TDropActions offered);
    // The drop itself: asked again, since the file may have gone since the
    // drag last moved; OnDropFiles gets it when it is taken. Returns the
    // action taken, or daNone.
    TDropActions DoDropFiles(const std::optional<std::vector<std::string>>& paths, TDropActions offered);
    // The window is about to be shown (Show, ShowModal): the first time,
    // when Position asks for it, it is centred on its owner's window.
    void DoFirstShow();

    // --- The scaling rule, for the backends ---
    // The window is on a screen of this density now (or is made on it): it
    // takes the suggested frame, if any, in the screen's pixels, and lays
    // out its client area, its controls, their fonts and pictures again,
    // scaled from the same layout, so that nothing drifts however often the
    // density changes. At 96 nothing is scaled.
    void DoDpiChanged(int pixelsPerInch, const std::optional<TRect>& suggestedFrame = std::nullopt);

    // --- The activation rules, for the backends ---
    // The window loses the activation: the control that has the focus in it
    // now is the one to give it back to.
    void DoDeactivate();
    // The window is activated, or is given the keyboard focus itself: the
    // focus goes to ActiveControl. True when it did; the toolkit then leaves
    // the focus alone.
    bool DoActivate();

    // --- The key rules, for the backends ---
    // A key press is about to reach the window's focused control: a
    // shortcut of one of the window's speed buttons takes it first, whatever
    // mouse buttons are held, and the button is clicked as the toolkit
    // clicks for a shortcut. True when a button took the key.
    bool DoShortCut(TKey key, TShiftState shift);
    // A key press is about to reach the window's focused control (or the
    // window, if none has the focus): with key preview, OnKeyDown sees it
    // first, while the window takes input. True when the key was used up.
    bool DoKeyPreview(TKey key, TShiftState shift);
    // A key press reached the window itself, no control having taken it:
    // without key preview, OnKeyDown sees it now. True when used up.
    bool DoKeyDown(TKey key, TShiftState shift);

protected:
    // Runs OnCreate; a form's constructor calls it as its last step, once its
    // controls exist.
    void DoCreate();
    // Handles one message posted to Handle(); the default does nothing.
    virtual void WndProc(TMessage& message);

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_caption;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons m_borderIcons;
    TPosition m_position = TPosition::poDesigned;
    TColor m_color;
    std::string m_icon;
    bool m_acceptFiles = false;
    TTaskbarProgress m_taskbarProgress = TTaskbarProgress::tbpNone;
    int m_taskbarPercent = 0;
    bool m_shown = false;
    TControl* m_activeControl = nullptr;
    int m_pixelsPerInch = 96;
};
