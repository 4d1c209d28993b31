#pragma once
// A numbered set of same-sized pictures that lists refer to by index.

#include "Classes.h"

#include <memory>
#include <string>
#include <vector>

class TImageList : public TComponent {
public:
    TImageList(int width, int height, TComponent* owner);
    ~TImageList() override;

    // Adds a picture of the program's resources, named by its path there,
    // such as "links/l00.svg"; returns its index.
    int AddResource(const std::string& resource);

    int Count() const { return static_cast<int>(m_resources.size()); }
    // The pictures' size in the layout's pixels (96 per inch), and on the
    // screen of the form that owns the list, where the toolkit holds them.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int ScreenWidth() const;
    int ScreenHeight() const;
    // For the owner form, on a screen of another density: the pictures are
    // taken again at the new size, each index the same.
    void SetPixelsPerInch(int pixelsPerInch);

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width;
    int m_height;
    int m_pixelsPerInch = 96;
    std::vector<std::string> m_resources;
};
