// TImageList as a list of icons made from the program's resources.

#include "ImageList.h"

#include "QtBackend.h"
#include "QtNative.h"

#include <vector>

struct TImageList::Impl {
    int width = 0;
    int height = 0;
    std::vector<QIcon> icons;
};

TImageList::TImageList(int width, int height, TComponent* owner)
    : TComponent(owner), m_impl(std::make_unique<Impl>())
{
    m_impl->width = width;
    m_impl->height = height;
}

TImageList::~TImageList() = default;

int TImageList::AddResource(const std::string& resource)
{
    m_impl->icons.push_back(QtResourceIcon(resource));
    return Count() - 1;
}

int TImageList::Count() const
{
    return static_cast<int>(m_impl->icons.size());
}

int TImageList::Width() const
{
    return m_impl->width;
}

int TImageList::Height() const
{
    return m_impl->height;
}

QIcon QtIcon(const TImageList* images, int index)
{
    if (!images || index < 0 || index >= images->Count())
        return {};
    return TNative::impl(images).icons[static_cast<std::size_t>(index)];
}
