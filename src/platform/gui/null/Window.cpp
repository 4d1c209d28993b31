// The null toolkit's windows: a tree of plain records, each placed in its
// parent's coordinates.

#include "NullBackend.h"

#include <algorithm>

NullWindow::NullWindow(TControl* control, NullWindow* parent) : control(control), parent(parent)
{
    if (parent) {
        // Appending puts the new window on top of its siblings, since windowAt searches from the
        // end.
        parent->children.push_back(this);
        // A child shows with its parent, as a window made inside a shown one.
        shown = true;
    }
}

NullWindow::~NullWindow()
{
    NullDesktop::Forget(this);
    // Children are not deleted with their parent: each becomes the root of its own tree.
    for (NullWindow* child : children)
        child->parent = nullptr;
    if (parent)
        std::erase(parent->children, this);
    // The focus goes with the window that had it.
    for (NullWindow* w = parent; w; w = w->parent)
        if (w->focus == this)
            w->focus = nullptr;
}

bool NullWindow::visible() const
{
    for (const NullWindow* w = this; w; w = w->parent)
        if (!w->shown)
            return false;
    return true;
}

NullWindow* NullWindow::root()
{
    NullWindow* w = this;
    while (w->parent)
        w = w->parent;
    return w;
}

NullFont NullWindow::effectiveFont() const
{
    // The nearest font is taken whole; its fields are not merged with those of a parent's font.
    for (const NullWindow* w = this; w; w = w->parent)
        if (w->font)
            return *w->font;
    return NullFont{{}, NullDefaultFontHeight, false};
}

TColor NullWindow::background() const
{
    return parent ? parent->color : color;
}

TPoint NullWindow::inRoot() const
{
    TPoint at;
    // The loop stops before the root, whose own place is not added: a child at (10, 5) in a panel
    // at (20, 30) gives (30, 35).
    for (const NullWindow* w = this; w->parent; w = w->parent) {
        at.X += w->left;
        at.Y += w->top;
    }
    return at;
}

void NullWindow::setGeometry(int x, int y, int w, int h)
{
    if (x == left && y == top && w == width && h == height)
        return;
    left = x;
    top = y;
    width = std::max(w, 0);
    height = std::max(h, 0);
    // Called after all four fields are set, so the handler reads the new geometry.
    if (onGeometry)
        onGeometry();
}

NullWindow* NullWindow::windowAt(int x, int y)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        NullWindow* child = *it;
        // Skipping a child skips everything inside it too.
        if (!child->shown || child->mouseTransparent)
            continue;
        // The right and bottom edges are outside: left 10 and width 20 take x from 10 to 29.
        if (x >= child->left && y >= child->top && x < child->left + child->width && y < child->top + child->height)
            return child->windowAt(x - child->left, y - child->top);
    }
    return this;
}
