#pragma once
// A numbered set of same-sized pictures that lists and buttons refer to by index.

#include <QIcon>
#include <QObject>
#include <QSize>

#include <vector>

class TImageList : public QObject {
public:
    TImageList(int width, int height, QObject* owner);

    // Adds a picture and returns its index.
    int Add(const QIcon& icon);
    // Adds the picture at a resource path, such as ":/images/open.svg".
    int AddResource(const QString& path);

    int Count() const { return static_cast<int>(m_icons.size()); }
    // The picture at the index; a null icon for an index out of range.
    QIcon Icon(int index) const;
    QSize Size() const { return m_size; }

private:
    QSize m_size;
    std::vector<QIcon> m_icons;
};
