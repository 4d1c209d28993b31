// The image list's sizes and pictures; the toolkit holds them at the
// screen's scale.

#include "ImageList.h"

#include "Form.h"
#include "hooks/ImageListHooks.h"

#include <cmath>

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
    return static_cast<int>(std::lround(m_width * (m_pixelsPerInch / 96.0)));
}

int TImageList::ScreenHeight() const
{
    return static_cast<int>(std::lround(m_height * (m_pixelsPerInch / 96.0)));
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
