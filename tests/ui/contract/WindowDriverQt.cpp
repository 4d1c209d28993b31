// The window scenarios' driver over Qt on the offscreen platform: events
// delivered as Qt's own input handling delivers them (QTest), and the
// widgets' state read back.

#include "WindowDriver.h"

#include "QtBackend.h"
#include "Label.h"
#include "QtNative.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <cstdlib>

namespace Driver {

namespace {

QWidget* windowOf(TForm* form)
{
    return QtNative(static_cast<TControl*>(form));
}

// The middle of a row, scrolled into view first as a user would.
QPoint rowMiddle(TListView* list, int row)
{
    QTreeWidget* tree = QtNative(list);
    tree->scrollToItem(tree->topLevelItem(row));
    return tree->visualItemRect(tree->topLevelItem(row)).center();
}

Qt::DropActions qtActions(TDropActions actions)
{
    Qt::DropActions result;
    if (actions & daCopy)
        result |= Qt::CopyAction;
    if (actions & daMove)
        result |= Qt::MoveAction;
    if (actions & daLink)
        result |= Qt::LinkAction;
    return result;
}

TDropActions answerOf(const QDropEvent& event)
{
    if (!event.isAccepted())
        return daNone;
    switch (event.dropAction()) {
    case Qt::CopyAction:
        return daCopy;
    case Qt::LinkAction:
        return daLink;
    case Qt::MoveAction:
        return daMove;
    default:
        return daNone;
    }
}

// As the desktop sends it: a click, then a press that is the double-click,
// then its release (QTest's double-click leaves the button down).
void doubleClickAt(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

Qt::MouseButton qtButton(TMouseButton button)
{
    switch (button) {
    case TMouseButton::mbRight:
        return Qt::RightButton;
    case TMouseButton::mbMiddle:
        return Qt::MiddleButton;
    case TMouseButton::mbLeft:
        break;
    }
    return Qt::LeftButton;
}

}  // namespace

void Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WaitForInput(int milliseconds)
{
    QTest::qWait(milliseconds);
}

void UserClose(TForm* form)
{
    windowOf(form)->close();
}

void Activate(TForm* form)
{
    QWidget* window = windowOf(form);
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    Pump();
}

void MinimizeAndRestore(TForm* form)
{
    QWidget* window = windowOf(form);
    window->showMinimized();
    Pump();
    window->showNormal();
    Activate(form);
}

bool NativeVisible(TForm* form)
{
    return windowOf(form)->isVisible();
}

bool NativeMinimized(TForm* form)
{
    return windowOf(form)->isMinimized();
}

bool NativeBlocksInput(TForm* form)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != windowOf(form);
}

std::shared_ptr<void> ShowToolkitModal(TForm* over)
{
    auto modal = std::make_shared<QDialog>(windowOf(over));
    modal->setWindowModality(Qt::ApplicationModal);
    modal->show();
    return modal;
}

std::string NativeHint(TControl* control)
{
    return StdText(QtNative(control)->toolTip());
}

bool NativeHandCursor(TControl* control)
{
    QWidget* widget = QtNative(control);
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

Pixels Grab(TControl* control)
{
    const QImage image = QtNative(control)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    Pixels pixels{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // What is left transparent shows nothing of the control's own.
            pixels.colours.push_back(c.alpha() > 200 ? std::optional(TColor(c.red(), c.green(), c.blue()))
                                                     : std::nullopt);
        }
    return pixels;
}

// What Qt's accessibility hands a screen reader.
std::string AccessibleName(TControl* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(QtNative(control));
    return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
}

int TextWidth(TControl* control, const std::string& text)
{
    return QtNative(control)->fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

int FontHeight(TControl* control)
{
    return QtNative(control)->font().pixelSize();
}

void DoubleClick(TControl* control)
{
    QWidget* widget = QtNative(control);
    doubleClickAt(widget, widget->rect().center());
}

void MouseOver(TControl* control)
{
    QWidget* widget = QtNative(control);
    QTest::mouseMove(widget, widget->rect().center());
    Pump();
}

// A place of the window where no child lies: the mouse moves there through
// the window, which tells the control it left.
void MouseAway(TControl* control)
{
    QWidget* window = QtNative(control)->window();
    for (const QPoint place : {QPoint(1, 1), QPoint(1, window->height() - 2), QPoint(window->width() - 2, 1)}) {
        if (!window->childAt(place)) {
            QTest::mouseMove(window, place);
            Pump();
            return;
        }
    }
}

bool HasFocus(TControl* control)
{
    QWidget* widget = QtNative(control);
    return widget->window()->focusWidget() == widget;
}

void PressKey(TControl* focused, TKey key, TShiftState shift)
{
    // Shortcuts serve only the active window.
    QWidget* widget = QtNative(focused);
    widget->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(widget->window()))
        return;  // the scenario then sees the key had no effect
    QTest::keyClick(widget, Qt::Key(QtKeyOf(key)), QtModifiersOf(shift));
}

void Settle()
{
    // A shortcut clicks its button with a short animated press first.
    QTest::qWait(200);
}

void ClickRow(TListView* list, int row)
{
    QTest::mouseClick(QtNative(list)->viewport(), Qt::LeftButton, {}, rowMiddle(list, row));
}

void DoubleClickRow(TListView* list, int row)
{
    doubleClickAt(QtNative(list)->viewport(), rowMiddle(list, row));
}

void HoverRow(TListView* list, int row)
{
    QTest::mouseMove(QtNative(list)->viewport(), rowMiddle(list, row));
}

void ClickBelowRows(TListView* list)
{
    QTreeWidget* tree = QtNative(list);
    const QRect last = tree->visualItemRect(tree->topLevelItem(tree->topLevelItemCount() - 1));
    const QPoint below(last.center().x(), last.bottom() + 10);
    if (!tree->viewport()->rect().contains(below))
        return;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
}

// Through the window, as the platform hands the mouse to Qt: Qt finds the
// widget under the press and keeps the release for the widget that took it.
void PressAt(TControl* control, int x, int y, TMouseButton button)
{
    QWidget* widget = QtNative(control);
    QTest::mousePress(widget->window()->windowHandle(), qtButton(button), {}, widget->mapTo(widget->window(), QPoint(x, y)));
}

void ReleaseAt(TControl* control, int x, int y, TMouseButton button)
{
    QWidget* widget = QtNative(control);
    QTest::mouseRelease(widget->window()->windowHandle(), qtButton(button), {},
                        widget->mapTo(widget->window(), QPoint(x, y)));
}

DropAnswers DragAndDrop(TForm* form, const DragData& data, TDropActions offered)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : data.files)
        urls.append(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    for (const std::string& address : data.webAddresses)
        urls.append(QUrl(QtText(address)));
    if (urls.isEmpty())
        mime.setText(QtText(data.text));
    else
        mime.setUrls(urls);

    DropAnswers answers;
    QWidget* window = windowOf(form);
    // Qt hands a drag only to a window that takes drops.
    if (!window->acceptDrops())
        return answers;
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, qtActions(offered), &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    answers.enter = answerOf(enter);
    if (answers.enter == daNone)
        return answers;
    QDragMoveEvent move(at, qtActions(offered), &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    answers.over = answerOf(move);
    if (answers.over == daNone)
        return answers;
    QDropEvent drop(at, qtActions(offered), &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    answers.drop = answerOf(drop);
    return answers;
}

bool NativeAcceptsDrops(TForm* form)
{
    return windowOf(form)->acceptDrops();
}

std::string LocalPath(const std::string& relative)
{
    return "/tmp/" + relative;
}

Rect Geometry(TControl* control)
{
    QWidget* widget = QtNative(control);
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return Rect{at.x(), at.y(), widget->width(), widget->height()};
}

Rect ClientArea(TForm* form)
{
    QWidget* widget = QtNative(form);
    return Rect{0, 0, widget->width(), widget->height()};
}

Rect Frame(TForm* form)
{
    const QRect frame = QtNative(form)->frameGeometry();
    return Rect{frame.x(), frame.y(), frame.width(), frame.height()};
}

int RowPictureSide(TListView* list)
{
    const QSize side = QtNative(list)->iconSize();
    return side.width() == side.height() ? side.width() : -1;
}

// Qt lays a window out in pixels of the layout's size on every screen and
// scales the whole window, text and pictures drawn at the screen's scale.
double LayoutScale(TForm*)
{
    return 1.0;
}

double ScreenScale(TForm* form)
{
    return QtNative(form)->devicePixelRatioF();
}

bool MoveToScreenOfDpi(TForm*, int)
{
    return false;
}

Rect HeaderRow(TListView* list)
{
    QTreeWidget* tree = QtNative(list);
    QHeaderView* header = tree->header();
    const QPoint at = header->mapTo(tree->window(), QPoint(0, 0));
    return Rect{at.x(), at.y(), header->width(), header->height()};
}

int InnerRight(TListView* list)
{
    QTreeWidget* tree = QtNative(list);
    return tree->mapTo(tree->window(), QPoint(tree->width() - tree->frameWidth(), 0)).x();
}

}  // namespace Driver
