#pragma once
// What every control of the layer shares: the sender type of event handlers
// and the screen's cursor table.

#include <QCursor>
#include <QObject>

#include <functional>
#include <map>

using TObject = QObject;
using TControlEvent = std::function<void(TObject* Sender)>;

// Cursor identifiers as the windows use them; the table maps them to cursors.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crHandPoint = -21;

class TScreen {
public:
    // The cursor installed for the identifier, or the layer's own default.
    QCursor Cursor(TCursor id) const;
    void SetCursor(TCursor id, const QCursor& cursor);

private:
    std::map<TCursor, QCursor> m_cursors;
};

extern TScreen* const Screen;
