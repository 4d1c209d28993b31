// TForm over a top-level NullWindow: posted messages, the close box and its
// actions, and the modal show over a loop of the null queue.

#include "Form.h"

#include "Application.h"
#include "NullBackend.h"
#include "hooks/FormHooks.h"
#include "null/NullQueue.h"

#include <chrono>
#include <memory>
#include <utility>

struct TForm::Impl {
    HWND handle = 0;
    std::string caption;
    bool modalRunning = false;
    // Shared with a running ShowModal and a posted release, which must not
    // touch a form freed meanwhile.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TForm::TForm(TComponent* owner) : TWinControl(owner, nullptr), m_impl(std::make_unique<Impl>())
{
    NullWindow* window = NullNative(this);
    window->takesFocus = true;
    window->width = 320;
    window->height = 240;
    if (const auto* ownerControl = dynamic_cast<const TControl*>(owner))
        window->owner = NullNative(ownerControl)->root();
    m_color = window->color;
    window->onClose = [this] { DoCloseRequest(); };
    window->onDrag = [this](const std::optional<std::vector<std::string>>& paths, TDropActions offered, bool drop) {
        return drop ? DoDropFiles(paths, offered) : DoDragFiles(paths, offered);
    };
    // The one place a form asks the core for its handle.
    m_impl->handle = AllocateHWnd([this](TMessage& message) { DoMessage(message); });
}

TForm::~TForm()
{
    m_impl->modalRunning = false;
    *m_impl->alive = false;
    DeallocateHWnd(m_impl->handle);
    DestroyComponents();
    DestroyHandle();
}

HWND FormHooks::Handle(const TForm& form)
{
    return TNative::impl(&form).handle;
}

// No title bar shows the caption, nor a frame the border, here.
void FormHooks::ApplyCaption(TForm&) {}
void FormHooks::ApplyBorder(TForm&) {}

void FormHooks::ApplyClientSize(TForm& form, int width, int height)
{
    NullWindow* window = NullNative(&form);
    window->setGeometry(window->left, window->top, width, height);
}

TSize FormHooks::ClientSize(const TForm& form)
{
    return TSize{NullNative(&form)->width, NullNative(&form)->height};
}

void FormHooks::ApplyColor(TForm& form)
{
    NullNative(&form)->color = form.Color();
}

// No title bar or taskbar shows an icon here.
void FormHooks::ApplyIcon(TForm&) {}

void FormHooks::ApplyAcceptFiles(TForm& form, bool accept)
{
    NullNative(&form)->acceptsDrops = accept;
}

// No taskbar here: the form keeps the state.
void FormHooks::ApplyTaskbarProgress(TForm&) {}

void FormHooks::RequestClose(TForm& form)
{
    NullDesktop::Close(NullNative(&form));
}

void FormHooks::ApplyMinimized(TForm& form)
{
    NullNative(&form)->minimized = true;
}

bool FormHooks::ModalShowRunning(const TForm& form)
{
    return TNative::impl(&form).modalRunning;
}

void FormHooks::ApplyClosed(TForm& form, bool, bool release)
{
    auto& d = TNative::impl(&form);
    NullNative(&form)->shown = false;
    d.modalRunning = false;
    // Freed when the loop gets to it.
    if (release)
        NullQueue::Post([form = &form, alive = std::weak_ptr<bool>(d.alive)] {
            if (!alive.expired())
                delete form;
        });
}

bool FormHooks::RunModal(TForm& form)
{
    auto& d = TNative::impl(&form);
    NullWindow* window = NullNative(&form);
    const std::weak_ptr<bool> alive = d.alive;
    window->shown = true;
    d.modalRunning = true;
    NullDesktop::BeginModal(window);
    {
        const TModalScope modal(&form);
        while (!alive.expired() && *alive.lock() && d.modalRunning) {
            if (NullQueue::RunPending() == 0 && !alive.expired() && d.modalRunning)
                NullQueue::WaitForTask(std::chrono::milliseconds(100));
        }
    }
    // A form freed meanwhile is gone with its window.
    if (alive.expired() || !*alive.lock())
        return false;
    NullDesktop::EndModal(window);
    window->shown = false;
    return true;
}

TControl* FormHooks::FocusedControl(const TForm& form)
{
    const NullWindow* focus = NullNative(&form)->focus;
    return focus ? focus->control : nullptr;
}

bool FormHooks::BlocksInput(const TForm& form)
{
    NullWindow* window = NullNative(&form);
    return window && NullDesktop::BlocksInput(window);
}
