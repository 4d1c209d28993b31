// TImageList as a list of icons made from the program's resources.

#include "ImageList.h"
#include "hooks/ImageListHooks.h"

#include "QtBackend.h"
#include "QtNative.h"

#include <vector>

struct TImageList::Impl {
    std::vector<QIcon> icons;
};

TImageList::TImageList(int width, int height, TComponent* owner)
    : TComponent(owner), m_impl(std::make_unique<Impl>()), m_width(width), m_height(height)
{
}

TImageList::~TImageList() = default;

// The icons are drawn at whatever size a row asks for.
void ImageListHooks::ApplySize(TImageList& images)
{
    TNative::impl(&images).icons.clear();
}

void ImageListHooks::AddPicture(TImageList& images, const std::string& resource)
{
    TNative::impl(&images).icons.push_back(QtResourceIcon(resource));
}

QIcon QtIcon(const TImageList* images, int index)
{
    if (!images || index < 0 || index >= images->Count())
        return {};
    return TNative::impl(images).icons[static_cast<std::size_t>(index)];
}
