// TImageList as the names of the program's pictures.

#include "ImageList.h"

#include <vector>

struct TImageList::Impl {
    int width = 0;
    int height = 0;
    std::vector<std::string> pictures;
};

TImageList::TImageList(int width, int height, TComponent* owner) : TComponent(owner), m_impl(std::make_unique<Impl>())
{
    m_impl->width = width;
    m_impl->height = height;
}

TImageList::~TImageList() = default;

int TImageList::AddResource(const std::string& resource)
{
    m_impl->pictures.push_back(resource);
    return Count() - 1;
}

int TImageList::Count() const
{
    return static_cast<int>(m_impl->pictures.size());
}

int TImageList::Width() const
{
    return m_impl->width;
}

int TImageList::Height() const
{
    return m_impl->height;
}
