#include "ImageList.h"

TImageList::TImageList(int width, int height, QObject* owner) : QObject(owner), m_size(width, height) {}

int TImageList::Add(const QIcon& icon)
{
    m_icons.push_back(icon);
    return Count() - 1;
}

int TImageList::AddResource(const QString& path)
{
    return Add(QIcon(path));
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_icons[static_cast<std::size_t>(index)];
}
