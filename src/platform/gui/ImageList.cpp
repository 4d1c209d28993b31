// The image list's sizes and count; its pictures are the toolkit's.

#include "ImageList.h"

#include "hooks/ImageListHooks.h"

int TImageList::AddResource(const std::string& resource)
{
    ImageListHooks::AddPicture(*this, resource);
    return m_count++;
}
