/*
 * Holds groups of particles and passes each update and draw on to them. An update also sums the
 * particle counts and, when box computing is on, merges the groups' boxes into one. Membership
 * works both ways: a held group is in the list and points back at its system, so adding and
 * removing change both sides together with the hold. Copying a system copies its groups through
 * the registry and adds the copies like any other group.
 */
#include "effects/spk/system.h"

#include "effects/spk/renderer.h"

#include <algorithm>

namespace SPK
{

System* System::create()
{
    auto* system = new System;
    Registry::instance().registerObject(system);
    return system;
}

System::~System()
{
    for (Group* group : groups_)
    {
        group->system_ = nullptr;
        release(group);
    }
}

void System::releaseChildren()
{
    std::vector<Group*> groups;
    // The list is emptied before the first release, so the destructor later finds no group to
    // release twice.
    groups.swap(groups_);
    for (Group* group : groups)
    {
        group->system_ = nullptr;
        release(group, true);
    }
}

void System::addGroup(Group* group)
{
    if (group == nullptr || std::find(groups_.begin(), groups_.end(), group) != groups_.end())
        return;
    hold(group);
    group->system_ = this;
    groups_.push_back(group);
}

void System::removeGroup(Group* group)
{
    const auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it == groups_.end())
        return;
    groups_.erase(it);
    group->system_ = nullptr;
    release(group);
}

bool System::update(float deltaTime, float frameRate)
{
    nbParticles_ = 0;
    bool alive = false;
    bool firstBox = true;
    for (Group* group : groups_)
    {
        // The group's update stands first because || would skip it once an earlier group was
        // alive.
        alive = group->update(deltaTime, frameRate) || alive;
        nbParticles_ += group->getNbParticles();
        if (!aabbComputing_ || !group->isAABBComputingEnabled() || group->getNbParticles() == 0)
            continue;
        // The first box is taken whole; merging it into the stored one would keep the last
        // update's extent, and the box could never shrink.
        if (firstBox)
        {
            aabbMin_ = group->getAABBMin();
            aabbMax_ = group->getAABBMax();
            firstBox = false;
            continue;
        }
        aabbMin_.set(std::min(aabbMin_.X, group->getAABBMin().X), std::min(aabbMin_.Y, group->getAABBMin().Y),
                     std::min(aabbMin_.Z, group->getAABBMin().Z));
        aabbMax_.set(std::max(aabbMax_.X, group->getAABBMax().X), std::max(aabbMax_.Y, group->getAABBMax().Y),
                     std::max(aabbMax_.Z, group->getAABBMax().Z));
    }
    if (aabbComputing_ && firstBox)
    {
        aabbMin_.set(0.f, 0.f, 0.f);
        aabbMax_.set(0.f, 0.f, 0.f);
    }
    return alive;
}

void System::render(int32_t frameRate)
{
    for (Group* group : groups_)
    {
        Renderer* renderer = group->getRenderer();
        if (renderer != nullptr && renderer->isActive())
            renderer->render(*group, frameRate);
    }
}

void System::copyGroupsFrom(const System& other)
{
    for (Group* group : other.groups_)
    {
        auto* copied = static_cast<Group*>(Registry::instance().copy(group));
        if (copied == nullptr)
            continue;
        addGroup(copied);
    }
}

Registerable* System::clone() const
{
    // Not registered here, unlike in create().
    auto* copy = new System;
    copy->aabbComputing_ = aabbComputing_;
    copy->transform_ = transform_;
    copy->copyGroupsFrom(*this);
    return copy;
}

} // namespace SPK
