// Files dropped on a form: the form's window takes drops, and a filter on it
// answers the drag's events. Qt hands a drag over any control to the nearest
// widget up the parents that takes drops, so the window serves every control
// on it; a drag it ignores shows the desktop's "no drop" cursor.

#include "Form.h"

#include "FileUri.h"
#include "QtBackend.h"
#include "QtNative.h"
#include "hooks/FormHooks.h"

#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>

#include <optional>

namespace {

// The local paths a drag carries, or none when it carries anything else (a
// web address, text, an item of a remote folder). The URIs are read as the
// source wrote them and decoded to bytes, so that a name that is not UTF-8
// names its own file and not one with a replacement character.
std::optional<std::vector<std::string>> pathsOf(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    static const QString uriList = QStringLiteral("text/uri-list");
    if (data->hasFormat(uriList))
        return FileUriListPaths(data->data(uriList).toStdString());
    if (!data->hasUrls())
        return std::nullopt;
    // Where the drag names no list of its own, Qt's reading of it, encoded again.
    std::string list;
    for (const QUrl& url : data->urls())
        list += url.toEncoded().toStdString() + '\n';
    return FileUriListPaths(list);
}

TDropActions actionsOf(Qt::DropActions actions)
{
    return ((actions & Qt::CopyAction) ? daCopy : daNone) | ((actions & Qt::MoveAction) ? daMove : daNone)
           | ((actions & Qt::LinkAction) ? daLink : daNone);
}

class DropFilter final : public QObject {
public:
    DropFilter(TForm* form, QObject* window) : QObject(window), m_form(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            answer(drag, m_form->DoDragFiles(pathsOf(drag->mimeData()), actionsOf(drag->possibleActions())));
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            answer(drop, m_form->DoDropFiles(pathsOf(drop->mimeData()), actionsOf(drop->possibleActions())));
            return true;
        }
        case QEvent::DragLeave:
            return true;
        default:
            return false;
        }
    }

private:
    static void answer(QDropEvent* event, TDropActions action)
    {
        if (action == daNone) {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
            return;
        }
        event->setDropAction(action == daLink ? Qt::LinkAction : Qt::CopyAction);
        event->accept();
    }

    TForm* m_form;
};

DropFilter* filterOf(const TForm* form)
{
    for (QObject* child : QtNative(form)->children())
        if (auto* filter = dynamic_cast<DropFilter*>(child))
            return filter;
    return nullptr;
}

}  // namespace

void FormHooks::ApplyAcceptFiles(TForm& form, bool accept)
{
    QWidget* window = QtNative(&form);
    DropFilter* filter = filterOf(&form);
    if (accept == (filter != nullptr))
        return;
    if (accept) {
        filter = new DropFilter(&form, window);
        window->installEventFilter(filter);
    } else {
        window->removeEventFilter(filter);
        delete filter;
    }
    window->setAcceptDrops(accept);
}

