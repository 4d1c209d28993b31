// TForm over a top-level NullWindow: posted messages, the close box and its
// actions, and the modal show over a loop of the null queue.

#include "Form.h"

#include "Application.h"
#include "NullBackend.h"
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
    m_impl->handle = AllocateHWnd([this](TMessage& message) { CallHandler([&] { WndProc(message); }); });
}

TForm::~TForm()
{
    m_impl->modalRunning = false;
    *m_impl->alive = false;
    DeallocateHWnd(m_impl->handle);
    DestroyComponents();
    DestroyHandle();
}

HWND TForm::Handle() const
{
    return m_impl->handle;
}

void TForm::SetCaption(const std::string& caption)
{
    m_impl->caption = caption;
}

std::string TForm::Caption() const
{
    return m_impl->caption;
}

void TForm::SetBorder(TFormBorderStyle style, TBorderIcons)
{
    m_borderStyle = style;
}

void TForm::SetClientSize(int width, int height)
{
    NullWindow* window = NullNative(this);
    window->setGeometry(window->left, window->top, width, height);
}

int TForm::ClientWidth() const
{
    return NullNative(this)->width;
}

int TForm::ClientHeight() const
{
    return NullNative(this)->height;
}

void TForm::ApplyColor()
{
    NullNative(this)->color = m_color;
}

// No title bar or taskbar shows an icon here.
void TForm::SetIcon(const std::string&) {}

void TForm::Close()
{
    NullDesktop::Close(NullNative(this));
}

void TForm::ApplyMinimized()
{
    NullNative(this)->minimized = true;
}

bool TForm::ModalShowRunning() const
{
    return m_impl->modalRunning;
}

void TForm::ApplyClosed(bool, bool release)
{
    NullNative(this)->shown = false;
    m_impl->modalRunning = false;
    // Freed when the loop gets to it.
    if (release)
        NullQueue::Post([this, alive = std::weak_ptr<bool>(m_impl->alive)] {
            if (!alive.expired())
                delete this;
        });
}

int TForm::ShowModal()
{
    ModalResult = mrNone;
    NullWindow* window = NullNative(this);
    const std::weak_ptr<bool> alive = m_impl->alive;
    if (DoFirstShow() && window->owner) {
        const NullWindow& owner = *window->owner;
        window->setGeometry(owner.left + (owner.width - window->width) / 2,
                            owner.top + (owner.height - window->height) / 2, window->width, window->height);
    }
    window->shown = true;
    m_impl->modalRunning = true;
    NullDesktop::BeginModal(window);
    {
        const TModalScope modal(this);
        while (!alive.expired() && *alive.lock() && m_impl->modalRunning) {
            if (NullQueue::RunPending() == 0 && !alive.expired() && m_impl->modalRunning)
                NullQueue::WaitForTask(std::chrono::milliseconds(100));
        }
    }
    // A form freed meanwhile is gone with its window.
    if (alive.expired() || !*alive.lock())
        return mrCancel;
    NullDesktop::EndModal(window);
    window->shown = false;
    return ModalResult;
}

void TForm::SetAcceptFiles(bool accept)
{
    NullNative(this)->acceptsDrops = accept;
}

bool TForm::AcceptFiles() const
{
    return NullNative(this)->acceptsDrops;
}
