// A group: a pool of particles of one model, fed by emitters and by added particles and drawn by one
// renderer. Its update takes a frame-rate figure and thins its work when the figure is low: below 31 it
// updates only one slice of its particles per update (each with the time gathered over the slicing cycle),
// below 40 it launches fewer new particles and below 35 it drops them at random. A particle limit, lowered
// and raised at run time, bounds the particles that added particles and reallocation leave active.
#pragma once

#include "effects/spk/buffer.h"
#include "effects/spk/emitter.h"
#include "effects/spk/model.h"
#include "effects/spk/particle.h"
#include "effects/spk/registry.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SPK
{

class Renderer;
class System;

enum SortMode : uint32_t
{
    SORT_NONE = 0,
    SORT_BY_DISTANCE = 1, // farthest from the camera first
    SORT_BY_AGE = 2,      // youngest first
};

class Group : public Registerable
{
public:
    // Custom callbacks, each called with the user-data word stored beside it. The update callback answers
    // true when the particle is to die.
    using UpdateCallback = bool (*)(Particle& particle, float deltaTime, void* userData);
    using BirthCallback = void (*)(Particle& particle, void* userData);
    using DeathCallback = void (*)(Particle& particle, void* userData);

    // A registered group of the model with room for the capacity.
    static Group* create(Model* model, std::size_t capacity);
    ~Group() override;

    std::string getClassName() const override { return "Group"; }

    Model* getModel() const { return model_; }
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    void addEmitter(Emitter* emitter);
    void removeEmitter(Emitter* emitter);
    const std::vector<Emitter*>& getEmitters() const { return emitters_; }
    System* getSystem() const { return system_; }

    void setCustomUpdate(UpdateCallback callback, void* userData = nullptr);
    void setCustomBirth(BirthCallback callback, void* userData = nullptr);
    void setCustomDeath(DeathCallback callback, void* userData = nullptr);

    void enableAABBComputing(bool enabled) { aabbComputing_ = enabled; }
    bool isAABBComputingEnabled() const { return aabbComputing_; }
    const Vector3D& getAABBMin() const { return aabbMin_; }
    const Vector3D& getAABBMax() const { return aabbMax_; }
    void enableDistanceComputation(bool enabled) { distanceComputation_ = enabled; }
    bool isDistanceComputationEnabled() const { return distanceComputation_; }

    // How the active particles are ordered after each update (SortMode); written directly by the owner.
    uint32_t sortMode = SORT_NONE;

    // Queues particles to launch at the next update (or flush): at a position with a velocity, or from an
    // emitter (at a position of its own or the emitter's). A count of 0 does nothing; otherwise the active
    // particles beyond the limit are made inactive first, from the front of the pool.
    void addParticles(uint32_t count, const Vector3D& position, const Vector3D& velocity);
    void addParticles(uint32_t count, Emitter* emitter);
    void addParticles(uint32_t count, const Vector3D& position, Emitter* emitter);
    // Launches the queued particles now, as far as the pool has room.
    void flushAddedParticles();
    // Makes every particle inactive and forgets the queued ones.
    void empty();

    // One update with the elapsed seconds and the frame-rate figure; true while the group is alive (an
    // emitter not sleeping, or an active particle).
    bool update(float deltaTime, float frameRate);

    std::size_t getNbParticles() const { return nbActive_; }
    std::size_t getNbBufferedParticles() const { return nbBuffered_; }
    Particle& getParticle(std::size_t index) { return particles_[index]; }
    const Particle& getParticle(std::size_t index) const { return particles_[index]; }
    // The pool's arrays, for a renderer's walk over the active particles: particle i's data, and its
    // model values at i times the model's count of enabled parameters.
    ParticleData* getParticleData() { return data_.data(); }
    const float* getParticleValues() const { return current_.data(); }
    // The pool's reserved size.
    std::size_t getParticlesCapacity() const { return capacity_; }
    std::size_t getParticleLimit() const { return particleLimit_; }
    // Sets the particle limit. Below the reserved size the particles beyond it are made inactive from the
    // front of the pool; above it the pool grows and every buffer goes.
    void reallocate(std::size_t capacity);

    // Buffers kept in the group by name. createBuffer replaces the buffer of the name with one from the
    // creator for the reserved size (null, and nothing stored, when it makes none); no buffer ever follows
    // particle exchanges, whatever swapEnabled asks.
    Buffer* createBuffer(const std::string& name, const BufferCreator& creator, uint32_t flag = 0,
                         bool swapEnabled = true) const;
    Buffer* getBuffer(const std::string& name) const;
    void destroyBuffer(const std::string& name) const;
    void destroyAllBuffers() const;

    // The slicing state, for inspection.
    float getSliceTime() const { return sliceTime_; }
    int32_t getSliceIndex() const { return sliceIndex_; }
    int32_t getSliceStart() const { return sliceStart_; }

protected:
    void releaseChildren() override;
    Registerable* clone() const override;

private:
    friend class System;

    struct AddedParticles
    {
        uint32_t count = 0;
        bool hasPosition = false;
        Vector3D position;
        Vector3D velocity;
        Emitter* emitter = nullptr;
    };

    Group(Model* model, std::size_t capacity);
    void resize(std::size_t capacity);
    void bindParticle(std::size_t index);
    void queue(const AddedParticles& added);
    bool hasBirth() const { return nbBuffered_ > 0 || activeEmitter_ < activeEmitters_.size(); }
    // Gives the particle its birth values and launches it from the next birth.
    void launch(Particle& particle);
    // Launches a new particle at the end of the active ones; when the pool is full, drops the next
    // queued birth instead. False when nothing could be done.
    bool pushParticle();
    struct StepRule
    {
        float time;
        bool immortal;
        bool mutableParameters;
        bool interpolated;
    };
    bool stepParticle(std::size_t index, const StepRule& rule);
    void deactivate(std::size_t index);
    void swapParticles(std::size_t a, std::size_t b);
    void sortParticles(int32_t first, int32_t last, bool byAge);
    void takeIntoBox(const Vector3D& position);
    const irr::core::matrix4& transform() const;

    Model* model_ = nullptr;
    Renderer* renderer_ = nullptr;
    std::vector<Emitter*> emitters_;
    System* system_ = nullptr;

    std::size_t capacity_ = 0;
    std::size_t particleLimit_ = 0;
    std::size_t nbActive_ = 0;
    std::vector<Particle> particles_;
    std::vector<ParticleData> data_;
    std::vector<float> current_;
    std::vector<float> final_;

    UpdateCallback updateCallback_ = nullptr;
    BirthCallback birthCallback_ = nullptr;
    DeathCallback deathCallback_ = nullptr;
    void* updateUserData_ = nullptr;
    void* birthUserData_ = nullptr;
    void* deathUserData_ = nullptr;

    float sliceTime_ = 0.f;
    int32_t sliceIndex_ = 0;
    int32_t sliceStart_ = 0;
    float birthAgeOffset_ = 0.f;

    bool aabbComputing_ = false;
    bool distanceComputation_ = false;
    Vector3D aabbMin_;
    Vector3D aabbMax_;

    std::deque<AddedParticles> added_;
    std::size_t nbBuffered_ = 0;
    // The emitters with births in the running update, with the births each has left.
    std::vector<std::pair<Emitter*, uint32_t>> activeEmitters_;
    std::size_t activeEmitter_ = 0;

    mutable std::map<std::string, Buffer*> buffers_;
};

} // namespace SPK
