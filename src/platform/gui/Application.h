#pragma once
// The application object: one per program, reachable as Application. It owns
// the forms made with CreateForm, runs the message loop until the main form
// closes, and is the default error handler: an exception that a handler lets
// escape is shown in an error box captioned with Title, and the program goes on.

#include "Classes.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

class TApplication final : public TComponent {
public:
    // The program's arguments, as main received them.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Readies the program's start: the platform's settings for a program of
    // its own (as opposed to a test), and no forms yet, so that the next one
    // made becomes the main form.
    void Initialize();

    // Whether the main form, not a hidden application window, stands for the
    // program on the taskbar.
    bool MainFormOnTaskbar = false;
    // Caption of the error boxes.
    std::string Title;

    // The program's arguments after its name, the platform's own options
    // taken out: bytes as given on POSIX systems; on Windows read from the
    // wide command line and held as UTF-8, so that any file name comes
    // through whole.
    const std::vector<std::string>& Arguments() const { return m_arguments; }

    // Creates a form owned by the application; the first one becomes the main
    // form, whose closing ends Run.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = new T(this);
        adoptForm(form);
        reference = form;
    }
    TForm* MainForm() const;

    // Shows the main form and runs the message loop until it closes.
    int Run();
    // Ends Run.
    void Terminate();

    // Handles the messages that are pending now, Synchronize requests of
    // worker threads among them, and returns.
    void ProcessMessages();

    // Shows the error's text in an error box captioned with Title.
    void HandleException(const std::exception& error);
    void HandleException(std::exception_ptr error);

    // Test seam: when set, HandleException hands caption and text to it
    // instead of showing a modal box.
    using TErrorBoxHook = std::function<void(const std::string& caption, const std::string& text)>;
    static void SetErrorBoxHook(TErrorBoxHook hook);

private:
    void adoptForm(TForm* form);

    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    TForm* m_mainForm = nullptr;
    std::vector<std::string> m_arguments;
};

extern TApplication* Application;

// A modal loop in progress: the form it serves, or none for a dialog of the
// system's (the open dialog, an error box). While one runs, input meant for a
// window behind it is not delivered, also input that was on its way before
// the loop began: a click that a toolkit delays (a shortcut's animated click,
// a queued click) would otherwise run a handler a second time inside the
// loop the first run opened.
class TModalScope {
public:
    explicit TModalScope(const TForm* form);
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;
};

// Whether the form takes input now: no modal loop runs, or the innermost one
// serves this form; and the toolkit keeps no input from it either.
bool FormTakesInput(const TForm* form);

// Runs a handler; what it throws goes to the application's error handler and
// ends the handler there. Returns whether the handler ran to its end.
bool CallHandler(const std::function<void()>& handler);
