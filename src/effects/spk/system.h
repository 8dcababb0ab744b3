// A particle system: groups updated and drawn together. Its transform places emitters for systems whose
// particles live in world coordinates (the engine binding hands its node's transform over). Updates run
// in real time: each update steps every group once with the elapsed time, handing the frame-rate figure
// down unchanged.
#pragma once

#include "effects/spk/group.h"
#include "effects/spk/registry.h"

#include <matrix4.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SPK
{

// How systems step their groups: in real time, one step per update with the elapsed time.
enum StepMode
{
    STEP_REAL = 0,
};

class System : public Registerable
{
public:
    static System* create();
    ~System() override;

    std::string getClassName() const override { return "System"; }

    // Adds a group (held by the system) or takes it out (no longer held; the caller destroys it).
    void addGroup(Group* group);
    void removeGroup(Group* group);
    const std::vector<Group*>& getGroups() const { return groups_; }
    std::size_t getNbGroups() const { return groups_.size(); }
    Group* getGroup(std::size_t index) const { return index < groups_.size() ? groups_[index] : nullptr; }
    std::size_t getNbParticles() const { return nbParticles_; }

    // Updates every group with the time and figure; true while any group is alive.
    virtual bool update(float deltaTime, float frameRate);
    // Draws every group whose renderer exists and is active.
    virtual void render(int32_t frameRate);

    void enableAABBComputing(bool enabled) { aabbComputing_ = enabled; }
    const Vector3D& getAABBMin() const { return aabbMin_; }
    const Vector3D& getAABBMax() const { return aabbMax_; }

    void setTransform(const irr::core::matrix4& transform) { transform_ = transform; }
    const irr::core::matrix4& getTransform() const { return transform_; }

    static void setStepMode(StepMode mode) { stepMode_ = mode; }
    static StepMode getStepMode() { return stepMode_; }
    // The camera position the groups measure particle distances from.
    static void setCameraPosition(const Vector3D& position) { cameraPosition_ = position; }
    static const Vector3D& getCameraPosition() { return cameraPosition_; }

protected:
    System() = default;
    void releaseChildren() override;
    // Adds registered copies of the other system's groups.
    void copyGroupsFrom(const System& other);
    Registerable* clone() const override;

private:
    std::vector<Group*> groups_;
    std::size_t nbParticles_ = 0;
    bool aabbComputing_ = false;
    Vector3D aabbMin_;
    Vector3D aabbMax_;
    irr::core::matrix4 transform_;

    static inline StepMode stepMode_ = STEP_REAL;
    static inline Vector3D cameraPosition_;
};

} // namespace SPK
