#pragma once
// A numbered set of same-sized pictures that lists refer to by index.

#include "Classes.h"

#include <memory>
#include <string>

class TImageList : public TComponent {
public:
    TImageList(int width, int height, TComponent* owner);
    ~TImageList() override;

    // Adds a picture of the program's resources, named by its path there,
    // such as "links/l00.svg"; returns its index.
    int AddResource(const std::string& resource);

    int Count() const { return m_count; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    friend struct TNative;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width;
    int m_height;
    int m_count = 0;
};
