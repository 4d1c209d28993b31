#pragma once
// The application object: one per program, reachable as Application. It owns
// the forms made with CreateForm, runs the event loop until the main form
// closes, and is the default error handler: an exception that a handler lets
// escape is shown in an error box captioned with Title, and the program goes on.

#include <QApplication>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

class TForm;

class TApplication final : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Readies the object for CreateForm: no forms yet, so the next one made
    // becomes the main form.
    void Initialize();

    // Whether the main form, not a hidden application window, stands for the
    // program on the taskbar. X11 and Wayland desktops list top-level windows
    // themselves, so this only records the choice.
    bool MainFormOnTaskbar = false;
    // Caption of the error boxes.
    QString Title;

    // Creates a form owned by the application; the first one becomes the main
    // form, whose closing ends Run.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = new T();
        adoptForm(form);
        reference = form;
    }
    TForm* MainForm() const;

    // Shows the main form and runs the event loop until it closes.
    int Run();
    // Ends Run.
    void Terminate();

    // Handles the events that are pending now, Synchronize requests of worker
    // threads among them (their wake-ups are posted events), and returns.
    void ProcessMessages();

    // Shows the error's text in an error box captioned with Title.
    void HandleException(const std::exception& error);
    void HandleException(std::exception_ptr error);

    // Catches what escapes an event handler, as a last resort: the layer's
    // controls already catch around the handlers they call, since Qt's widget
    // code is not built to let exceptions pass through it.
    bool notify(QObject* receiver, QEvent* event) override;

    // Test seam: when set, HandleException hands caption and text to it
    // instead of showing a modal box.
    using TErrorBoxHook = std::function<void(const QString& caption, const QString& text)>;
    static void SetErrorBoxHook(TErrorBoxHook hook);

private:
    void adoptForm(TForm* form);

    std::vector<QPointer<TForm>> m_forms;
    QPointer<TForm> m_mainForm;
};

extern TApplication* Application;

// Runs a handler; what it throws goes to the application's error handler and
// ends the handler there. Returns whether the handler ran to its end.
bool CallHandler(const std::function<void()>& handler);
