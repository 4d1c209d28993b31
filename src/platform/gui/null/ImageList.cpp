// TImageList as the names of the program's pictures.

#include "ImageList.h"
#include "hooks/ImageListHooks.h"

#include "NullBackend.h"

#include <vector>

// Names stand in the order AddPicture received them; no pixels are loaded here.
struct TImageList::Impl {
    std::vector<std::string> pictures;
};

TImageList::TImageList(int width, int height, TComponent* owner)
    : TComponent(owner), m_impl(std::make_unique<Impl>()), m_width(width), m_height(height)
{
}

TImageList::~TImageList() = default;

void ImageListHooks::ApplySize(TImageList& images)
{
    // A new size empties the list, so the pictures have to be added again afterwards.
    TNative::impl(&images).pictures.clear();
}

void ImageListHooks::AddPicture(TImageList& images, const std::string& resource)
{
    TNative::impl(&images).pictures.push_back(resource);
}
