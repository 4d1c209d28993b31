// The layer's key codes and shift states against Qt's.

#include "QtBackend.h"


#include <QGuiApplication>
#include <QKeyEvent>

namespace {

struct KeyPair {
    TKey key;
    Qt::Key qt;
};

// Searched in both directions. No code appears twice on either side, so each pair converts there
// and back unchanged.
constexpr KeyPair Named[] = {
    {vkReturn, Qt::Key_Return}, {vkEscape, Qt::Key_Escape}, {vkSpace, Qt::Key_Space},
    {0x08, Qt::Key_Backspace},  {0x09, Qt::Key_Tab},        {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},   {0x23, Qt::Key_End},        {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},       {0x26, Qt::Key_Up},         {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},       {0x2D, Qt::Key_Insert},     {0x2E, Qt::Key_Delete},
};

}  // namespace

// Gives the Qt key for a layer key, or 0 when there is no counterpart.
int QtKeyOf(TKey key)
{
    for (const KeyPair& pair : Named)
        if (pair.key == key)
            return pair.qt;
    // Letters and digits share their ASCII codes with Qt's keys.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    // F1 to F24 lie in a row in both.
    if (key >= vkF1 && key < vkF1 + 24)
        return Qt::Key_F1 + (key - vkF1);
    return 0;
}

// The reverse of QtKeyOf, with vkNone for keys outside the table and the ranges. Qt::Key_F5, for
// instance, lies 4 above Key_F1 and becomes vkF1 + 4.
TKey KeyOf(int qtKey)
{
    for (const KeyPair& pair : Named)
        if (pair.qt == qtKey)
            return pair.key;
    // The keypad's Enter is a key of its own in Qt. It folds into vkReturn, which QtKeyOf turns
    // back into Key_Return only.
    if (qtKey == Qt::Key_Enter)
        return vkReturn;
    // Qt reports letter keys by their capitals whether or not Shift is down, so lower case needs
    // no range.
    if ((qtKey >= '0' && qtKey <= '9') || (qtKey >= 'A' && qtKey <= 'Z'))
        return static_cast<TKey>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<TKey>(vkF1 + (qtKey - Qt::Key_F1));
    return vkNone;
}

// Only the three keyboard bits are carried over; mouse button bits in the state are dropped.
Qt::KeyboardModifiers QtModifiersOf(TShiftState shift)
{
    Qt::KeyboardModifiers keys;
    if (shift & ssShift)
        keys |= Qt::ShiftModifier;
    if (shift & ssAlt)
        keys |= Qt::AltModifier;
    if (shift & ssCtrl)
        keys |= Qt::ControlModifier;
    return keys;
}

// Merges keys and buttons into one set of bits: Ctrl with the left button held gives ssCtrl |
// ssLeft. A caller that wants the keys alone passes no buttons, as the form's shortcut check does.
TShiftState ShiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}
