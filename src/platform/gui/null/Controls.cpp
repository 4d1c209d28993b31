// TControl over a NullWindow, and the desktop's cursors.

#include "NullBackend.h"

#include "Form.h"
#include "GraphicControl.h"

TControl::TControl(TComponent* owner, TWinControl* parent)
    : TComponent(owner), m_impl(std::make_unique<Impl>()), m_parent(parent)
{
    m_impl->window = std::make_unique<NullWindow>(this, TNative::window(parent));
}

TControl::~TControl()
{
    DestroyHandle();
}

void TControl::DestroyHandle()
{
    if (m_impl->window)
        m_impl->window->control = nullptr;
    m_impl->window.reset();
}

void TControl::SetName(const std::string& name)
{
    TComponent::SetName(name);
    m_impl->window->name = name;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    m_impl->window->setGeometry(left, top, width, height);
}

void TControl::SetLeft(int left)
{
    const NullWindow& w = *m_impl->window;
    m_impl->window->setGeometry(left, w.top, w.width, w.height);
}

void TControl::SetTop(int top)
{
    const NullWindow& w = *m_impl->window;
    m_impl->window->setGeometry(w.left, top, w.width, w.height);
}

int TControl::Left() const
{
    return m_impl->window->left;
}

int TControl::Top() const
{
    return m_impl->window->top;
}

int TControl::Width() const
{
    return m_impl->window->width;
}

int TControl::Height() const
{
    return m_impl->window->height;
}

// A control that paints text takes the room of its text; the others keep
// their size.
void TControl::GetPreferredSize(int& width, int& height) const
{
    const NullWindow& window = *m_impl->window;
    if (const auto* graphic = dynamic_cast<const TGraphicControl*>(this)) {
        const std::string text = graphic->Text();
        const TSize size = text.empty() ? TSize{} : NullTextExtent(window.effectiveFont(), text);
        width = size.Width;
        height = size.Height;
        return;
    }
    width = window.width;
    height = window.height;
}

bool TControl::Visible() const
{
    return m_impl->window->visible();
}

void TControl::Show()
{
    m_impl->window->shown = true;
}

void TControl::Hide()
{
    m_impl->window->shown = false;
}

void TControl::BringToFront()
{
    NullWindow* window = m_impl->window.get();
    if (NullWindow* parent = window->parent) {
        std::erase(parent->children, window);
        parent->children.push_back(window);
    }
}

void TControl::SetFocus()
{
    NullWindow* window = m_impl->window.get();
    if (window->takesFocus || !window->parent)
        window->root()->focus = window->parent ? window : nullptr;
}

void TControl::ApplyHint()
{
    m_impl->window->toolTip = ShownHint();
}

void TControl::ApplyCursor()
{
    m_impl->window->cursor = Cursor() == crDefault ? 0 : Screen->Cursor(Cursor());
}

void TControl::SetFont(const std::string& name, int height, bool bold)
{
    m_impl->window->font = NullFont{name, height, bold};
    // The header's height follows the font.
    if (m_impl->window->onGeometry)
        m_impl->window->onGeometry();
}

// The desktop's cursors, numbered from 1 so that none is 0.
TCursorHandle LoadSystemCursor(TSystemCursor cursor)
{
    return cursor == TSystemCursor::scHand ? 2 : 1;
}

NullWindow* NullNative(const TControl* control)
{
    return TNative::window(control);
}
