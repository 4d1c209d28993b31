// The platform-free part of the application object: the error handler's
// text and seam, the main form's bookkeeping, and CallHandler.

#include "Application.h"

#include "Form.h"
#include "hooks/ApplicationHooks.h"
#include "hooks/FormHooks.h"

#include <stdexcept>
#include <vector>

TApplication* Application = nullptr;

namespace {

TApplication::TErrorBoxHook errorBoxHook;

// The modal loops running now, innermost last. Main thread only.
std::vector<const TForm*> modalForms;

// The error must not be null: rethrowing is the way to reach the exception's type, and a null
// pointer cannot be rethrown.
std::string messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Неизвестная ошибка";
    }
}

}  // namespace

void TApplication::Initialize()
{
    m_mainForm = nullptr;
    ApplicationHooks::Initialize(*this);
}

int TApplication::Run()
{
    TForm* mainForm = MainForm();
    return mainForm ? ApplicationHooks::RunLoop(*this, mainForm) : 0;
}

TForm* TApplication::MainForm() const
{
    // A main form that freed itself is no longer among the owned ones.
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i) == m_mainForm)
            return m_mainForm;
    return nullptr;
}

void TApplication::Terminate()
{
    ApplicationHooks::Terminate(*this);
}

void TApplication::ProcessMessages()
{
    ApplicationHooks::ProcessMessages(*this);
}

void TApplication::adoptForm(TForm* form)
{
    // The first form becomes the main one; a later form takes its place only once MainForm() no
    // longer finds the old one among the components.
    if (!MainForm())
        m_mainForm = form;
}

void TApplication::HandleException(const std::exception& error)
{
    // Only the message is carried over; the exception's own type is lost here.
    HandleException(std::make_exception_ptr(std::runtime_error(error.what())));
}

void TApplication::HandleException(std::exception_ptr error)
{
    const std::string caption = Title.empty() ? ApplicationHooks::ProgramName(*this) : Title;
    const std::string text = messageOf(error);
    if (errorBoxHook) {
        errorBoxHook(caption, text);
        return;
    }
    // The null entry equals no form, so FormTakesInput refuses input to every form until the box
    // closes, also when showing it throws.
    const TModalScope modal(nullptr);
    ApplicationHooks::ShowErrorBox(*this, caption, text);
}

void TApplication::SetErrorBoxHook(TErrorBoxHook hook)
{
    errorBoxHook = std::move(hook);
}

// Scopes must end in the reverse order of their making, since the destructor removes whatever
// entry is last.
TModalScope::TModalScope(const TForm* form)
{
    modalForms.push_back(form);
}

TModalScope::~TModalScope()
{
    modalForms.pop_back();
}

bool FormTakesInput(const TForm* form)
{
    // With A and then B running modally, only B passes; a null form is refused while any entry
    // exists.
    if (!modalForms.empty() && !(form && modalForms.back() == form))
        return false;
    return !form || !FormHooks::BlocksInput(*form);
}

bool CallHandler(const std::function<void()>& handler)
{
    if (!handler)
        return true;
    try {
        handler();
        return true;
    } catch (...) {
        // With no application object there is nothing to report through, so the exception goes on
        // to the caller. Otherwise it is reported and the result is false; an empty handler counts
        // as success.
        if (!Application)
            throw;
        Application->HandleException(std::current_exception());
    }
    return false;
}
