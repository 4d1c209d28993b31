// TImageList over the common controls' image list, filled with icons from the
// program's resources.

#include "ImageList.h"

#include "Win32Backend.h"
#include "Win32Native.h"

#include <commctrl.h>

struct TImageList::Impl {
    int width = 0;
    int height = 0;
    HIMAGELIST list = nullptr;
};

TImageList::TImageList(int width, int height, TComponent* owner)
    : TComponent(owner), m_impl(std::make_unique<Impl>())
{
    m_impl->width = width;
    m_impl->height = height;
    // 32-bit colour with alpha, no background colour: the pictures' own
    // transparency shows whatever lies below.
    m_impl->list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 16, 4);
}

TImageList::~TImageList()
{
    if (m_impl->list)
        ImageList_Destroy(m_impl->list);
}

int TImageList::AddResource(const std::string& resource)
{
    if (const HICON icon = Win32ResourceIcon(resource, m_impl->width)) {
        const int index = ImageList_AddIcon(m_impl->list, icon);
        DestroyIcon(icon);
        if (index >= 0)
            return index;
    }
    // A picture that is missing keeps its place, empty, so that the
    // following ones keep their indices.
    const HDC screen = GetDC(nullptr);
    const HBITMAP image = CreateCompatibleBitmap(screen, m_impl->width, m_impl->height);
    ReleaseDC(nullptr, screen);
    const HBITMAP mask = CreateBitmap(m_impl->width, m_impl->height, 1, 1, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, mask);
    PatBlt(dc, 0, 0, m_impl->width, m_impl->height, WHITENESS);
    SelectObject(dc, old);
    DeleteDC(dc);
    const int index = ImageList_Add(m_impl->list, image, mask);
    DeleteObject(image);
    DeleteObject(mask);
    return index;
}

int TImageList::Count() const
{
    return ImageList_GetImageCount(m_impl->list);
}

int TImageList::Width() const
{
    return m_impl->width;
}

int TImageList::Height() const
{
    return m_impl->height;
}

HIMAGELIST Win32Native(const TImageList* images)
{
    return images ? TNative::impl(images).list : nullptr;
}
