#include "Controls.h"

namespace {
TScreen theScreen;
}

TScreen* const Screen = &theScreen;

QCursor TScreen::Cursor(TCursor id) const
{
    if (const auto it = m_cursors.find(id); it != m_cursors.end())
        return it->second;
    // Until a window installs its own, the hand is the desktop theme's hand.
    return id == crHandPoint ? QCursor(Qt::PointingHandCursor) : QCursor(Qt::ArrowCursor);
}

void TScreen::SetCursor(TCursor id, const QCursor& cursor)
{
    m_cursors[id] = cursor;
}
