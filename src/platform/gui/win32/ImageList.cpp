// TImageList over the common controls' image list, filled with icons from the
// program's resources.

#include "ImageList.h"
#include "hooks/ImageListHooks.h"

#include "Win32Backend.h"
#include "Win32Native.h"

#include <commctrl.h>

struct TImageList::Impl {
    HIMAGELIST list = nullptr;

    void create(int width, int height)
    {
        if (list)
            ImageList_Destroy(list);
        // 32-bit colour with alpha, no background colour: the pictures' own
        // transparency shows whatever lies below.
        list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 16, 4);
    }
};

TImageList::TImageList(int width, int height, TComponent* owner)
    : TComponent(owner), m_impl(std::make_unique<Impl>()), m_width(width), m_height(height)
{
    m_impl->create(ScreenWidth(), ScreenHeight());
}

TImageList::~TImageList()
{
    if (m_impl->list)
        ImageList_Destroy(m_impl->list);
}

// The list views that show it take the new list (the form sees to that).
void ImageListHooks::ApplySize(TImageList& images)
{
    TNative::impl(&images).create(images.ScreenWidth(), images.ScreenHeight());
}

void ImageListHooks::AddPicture(TImageList& images, const std::string& resource)
{
    auto& d = TNative::impl(&images);
    if (const HICON icon = Win32ResourceIcon(resource, images.ScreenWidth())) {
        const int index = ImageList_AddIcon(d.list, icon);
        DestroyIcon(icon);
        if (index >= 0)
            return;
    }
    // A picture that is missing keeps its place, empty, so that the
    // following ones keep their indices.
    const HDC screen = GetDC(nullptr);
    const HBITMAP image = CreateCompatibleBitmap(screen, images.ScreenWidth(), images.ScreenHeight());
    ReleaseDC(nullptr, screen);
    const HBITMAP mask = CreateBitmap(images.ScreenWidth(), images.ScreenHeight(), 1, 1, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, mask);
    PatBlt(dc, 0, 0, images.ScreenWidth(), images.ScreenHeight(), WHITENESS);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(d.list, image, mask);
    DeleteObject(image);
    DeleteObject(mask);
}

HIMAGELIST Win32Native(const TImageList* images)
{
    return images ? TNative::impl(images).list : nullptr;
}
