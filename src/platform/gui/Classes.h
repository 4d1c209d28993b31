#pragma once
// The roots of the layer's classes. TObject is what every event names as its
// sender. TComponent has a name, a tag for the program's own use, and an
// owner that frees it: each component frees the components it owns, the one
// made last first, before it goes itself.

#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The name a window's code knows the component by, such as "StartBt".
    const std::string& Name() const { return m_name; }
    virtual void SetName(const std::string& name);

    // Free for the program's use; the layer never reads it.
    int Tag = 0;

    TComponent* Owner() const { return m_owner; }
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    // The owned component at the index, in the order they were made.
    TComponent* Components(int index) const;
    // The first owned component with the name, or none.
    TComponent* FindComponent(const std::string& name) const;
    // Calls visit for every component owned, directly or through the
    // components it owns, each before those it owns.
    void ForEachOwned(const std::function<void(TComponent*)>& visit) const;

protected:
    // Frees the owned components now, the one made last first. A component
    // whose native window holds those of its components calls it before it
    // lets its own window go.
    void DestroyComponents();

private:
    TComponent* m_owner;
    std::vector<TComponent*> m_components;
    std::string m_name;
};
