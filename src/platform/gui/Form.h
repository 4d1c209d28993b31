#pragma once
// A top-level window with a handle for posted messages, a creation event run
// at the end of the window's construction, a close event that decides what
// closing does, and a modal show.

#include "Controls.h"
#include "Messages.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QEventLoop;

enum class TCloseAction {
    caNone,      // the window stays open
    caHide,      // the window is hidden
    caFree,      // the window is hidden and then destroyed
    caMinimize,  // the window is minimised instead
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

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

class TForm : public QWidget {
public:
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    // The handle that PostMessage uses to reach this window.
    HWND Handle() const { return m_handle; }

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Caption() const { return windowTitle(); }
    void SetBorder(TFormBorderStyle style, TBorderIcons icons);
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    // Size of the client area; fixed unless the border is sizeable.
    void SetClientSize(int width, int height);
    void SetPosition(int left, int top) { move(left, top); }
    void SetColor(const QColor& color);
    // The window's font, which its controls take unless they set their own.
    // An unknown family is replaced by the desktop's closest match.
    void SetFont(const QString& family, int pixelHeight);

    // Shows the window modally and returns ModalResult once it has closed.
    int ShowModal();
    int ModalResult = mrNone;

    TControlEvent OnCreate;
    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;

protected:
    // Runs OnCreate; a form's constructor calls it as its last step, once its
    // controls exist.
    void DoCreate();
    // Handles one message posted to Handle(); the default does nothing.
    virtual void WndProc(TMessage& message);

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    HWND m_handle = 0;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    QEventLoop* m_modalLoop = nullptr;
};
