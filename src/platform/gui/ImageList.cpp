// The image list's sizes and pictures; the toolkit holds them at the
// screen's scale.

#include "ImageList.h"

#include "Form.h"
#include "Graphics.h"
#include "hooks/ImageListHooks.h"


int TImageList::AddResource(const std::string& resource)
{
    // The first picture fixes the scale: the owner form knows its screen by
    // now, and a list made at another density would only be made again.
    if (m_resources.empty())
        if (const auto* form = dynamic_cast<const TForm*>(Owner()); form && form->PixelsPerInch() != m_pixelsPerInch)
            SetPixelsPerInch(form->PixelsPerInch());
    m_resources.push_back(resource);
    ImageListHooks::AddPicture(*this, resource);
    return Count() - 1;
}

int TImageList::ScreenWidth() const
{
    return ScaleByDensity(m_width, m_pixelsPerInch);
}

int TImageList::ScreenHeight() const
{
    return ScaleByDensity(m_height, m_pixelsPerInch);
}

void TImageList::SetPixelsPerInch(int pixelsPerInch)
{
    if (pixelsPerInch <= 0 || pixelsPerInch == m_pixelsPerInch)
        return;
    m_pixelsPerInch = pixelsPerInch;
    ImageListHooks::ApplySize(*this);
    for (const std::string& resource : m_resources)
        ImageListHooks::AddPicture(*this, resource);
}
