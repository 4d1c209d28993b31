/*
 * Keeps the ownership tree: a component joins its owner's list when constructed and leaves it when
 * destroyed, so one deleted directly is not freed again by its owner.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : m_owner(owner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    // Must run while this object's list still exists, because each owned component's destructor
    // edits it.
    DestroyComponents();
    if (m_owner) {
        auto& siblings = m_owner->m_components;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::SetName(const std::string& name)
{
    m_name = name;
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return m_components[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (TComponent* component : m_components)
        if (component->Name() == name)
            return component;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // Each one takes itself off the list as it goes.
    while (!m_components.empty())
        delete m_components.back();
}

void TComponent::ForEachOwned(const std::function<void(TComponent*)>& visit) const
{
    // visit must not add or free components in a list being walked: that would invalidate this
    // loop's iterators.
    for (TComponent* component : m_components) {
        visit(component);
        component->ForEachOwned(visit);
    }
}
