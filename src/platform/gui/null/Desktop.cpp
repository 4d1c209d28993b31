// The null desktop: input delivered to the windows as a window system
// delivers it. Keys go to the focused window's top-level window first (the
// speed buttons' shortcuts, key preview), then up from the focused window
// until one uses them; the mouse goes to the window under it, and a press's
// release to the window that took the press.

#include "NullBackend.h"


#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<NullWindow*> modalWindows;  // innermost last
NullWindow* capture = nullptr;          // took the press that is not over
NullWindow* hovered = nullptr;
NullWindow* active = nullptr;

TForm* formOf(NullWindow* root)
{
    return root ? dynamic_cast<TForm*>(root->control) : nullptr;
}

// The place in the window's own coordinates.
TPoint local(NullWindow* window, int rootX, int rootY)
{
    const TPoint origin = window->inRoot();
    return {rootX - origin.X, rootY - origin.Y};
}

// From the window up, the first that handles it.
template <class Handler>
NullWindow* handlerUp(NullWindow* window, Handler NullWindow::*handler)
{
    for (NullWindow* w = window; w; w = w->parent)
        if (w->*handler)
            return w;
    return nullptr;
}

NullWindow* under(NullWindow* root, int x, int y)
{
    if (!root || !root->visible() || NullDesktop::BlocksInput(root))
        return nullptr;
    return root->windowAt(x, y);
}

void hover(NullWindow* window)
{
    if (window == hovered)
        return;
    NullWindow* left = std::exchange(hovered, window);
    if (left && left->onLeave)
        left->onLeave();
    if (window && window->onEnter)
        window->onEnter();
}

}  // namespace

void NullDesktop::PressKey(NullWindow* window, TKey key, TShiftState shift)
{
    NullWindow* root = window ? window->root() : nullptr;
    TForm* form = formOf(root);
    if (!form || !root->visible() || BlocksInput(root))
        return;
    if (form->DoShortCut(key, shift))
        return;
    if (form->DoKeyPreview(key, shift))
        return;
    for (NullWindow* w = window; w && w != root; w = w->parent)
        if (w->onKey && w->onKey(key, shift))
            return;
    form->DoKeyDown(key, shift);
}

void NullDesktop::Press(NullWindow* root, int x, int y, TMouseButton button)
{
    NullWindow* target = handlerUp(under(root, x, y), &NullWindow::onPress);
    if (!target)
        return;
    capture = target;
    const TPoint at = local(target, x, y);
    target->onPress(button, at.X, at.Y);
}

void NullDesktop::Release(NullWindow* root, int x, int y, TMouseButton button)
{
    NullWindow* target = std::exchange(capture, nullptr);
    if (!target)
        target = handlerUp(under(root, x, y), &NullWindow::onRelease);
    if (!target || !target->onRelease)
        return;
    const TPoint at = local(target, x, y);
    target->onRelease(button, at.X, at.Y);
}

void NullDesktop::DoubleClick(NullWindow* root, int x, int y)
{
    Press(root, x, y);
    Release(root, x, y);
    // The second press: a double-click where the window takes one, a plain
    // press for the others.
    NullWindow* window = under(root, x, y);
    if (NullWindow* target = handlerUp(window, &NullWindow::onDoubleClick)) {
        const TPoint at = local(target, x, y);
        target->onDoubleClick(at.X, at.Y);
    } else {
        Press(root, x, y);
    }
    Release(root, x, y);
}

void NullDesktop::MoveMouse(NullWindow* root, int x, int y)
{
    NullWindow* window = capture ? capture : under(root, x, y);
    hover(window);
    if (NullWindow* target = handlerUp(window, &NullWindow::onMove)) {
        const TPoint at = local(target, x, y);
        target->onMove(at.X, at.Y);
    }
}

void NullDesktop::Close(NullWindow* root)
{
    if (root && root->onClose)
        root->onClose();
}

TDropActions NullDesktop::Drag(NullWindow* root, const std::optional<std::vector<std::string>>& paths,
                               TDropActions offered, bool drop)
{
    // A window that takes no drops is not asked: the desktop shows "no drop".
    if (!root || !root->acceptsDrops || !root->onDrag)
        return daNone;
    return root->onDrag(paths, offered, drop);
}

void NullDesktop::BeginModal(NullWindow* window)
{
    modalWindows.push_back(window);
}

void NullDesktop::EndModal(NullWindow* window)
{
    std::erase(modalWindows, window);
}

bool NullDesktop::BlocksInput(NullWindow* window)
{
    return !modalWindows.empty() && modalWindows.back() != window->root();
}

void NullDesktop::Activate(NullWindow* root)
{
    if (root == active)
        return;
    if (TForm* form = formOf(std::exchange(active, root)))
        form->DoDeactivate();
    if (TForm* form = formOf(root))
        form->DoActivate();
}

void NullDesktop::Forget(NullWindow* window)
{
    if (active == window)
        active = nullptr;
    EndModal(window);
    NullUnpin(window);
    if (capture == window)
        capture = nullptr;
    if (hovered == window)
        hovered = nullptr;
}
