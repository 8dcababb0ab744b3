/*
 * Runs a pool of particles whose active members fill the slots from 0 to nbActive_ - 1. Each slot
 * has a fixed Particle handle pointing into shared arrays for its data, current values and final
 * values; killing or sorting moves the data between slots, never the handles. Births come from a
 * queue filled by addParticles and from the emitters, with the queue served first. An update
 * collects births, steps one slice of the pool, reuses the slots of the dead, launches what
 * remains and then sorts.
 */
#include "effects/spk/group.h"

#include "effects/spk/random.h"
#include "effects/spk/renderer.h"
#include "effects/spk/system.h"

#include <algorithm>
#include <bit>
#include <cfloat>

namespace SPK
{
namespace
{
// Slices per update cycle for a frame-rate figure; a figure that is not a number gives 4.
int32_t SliceCount(float frameRate)
{
    // The limits are strict: exactly 30 gives 2 slices, and 12 gives 3.
    if (frameRate > 30.f)
        return 1;
    if (frameRate > 15.f)
        return 2;
    if (frameRate > 10.f)
        return 3;
    return 4;
}

// New particles an update may launch at a frame-rate figure: fewer as the figure falls, and below 35 none
// at all in a random part of the updates.
uint32_t ThinBirths(uint32_t births, float frameRate)
{
    // Ten births at a figure of 12 are first cut to 2; then a draw from 1 to 100 above 40 cancels
    // them, so about 60 percent of such updates launch none.
    if (frameRate < 5.f)
        return 0;
    if (frameRate < 10.f && births > 1)
        births = 1;
    else if (frameRate < 20.f && births > 2)
        births = 2;
    else if (frameRate < 40.f)
        births = std::min<uint32_t>(births, 4);
    if (frameRate < 35.f && births > 0)
    {
        const uint32_t draw = RandomBits() % 100 + 1;
        if (draw > 80 || (frameRate < 20.f && draw > 50) || (frameRate < 15.f && draw > 40) ||
            (frameRate < 10.f && draw > 30))
            births = 0;
    }
    return births;
}
} // namespace

Group* Group::create(Model* model, std::size_t capacity)
{
    auto* group = new Group(model, capacity);
    Registry::instance().registerObject(group);
    return group;
}

Group::Group(Model* model, std::size_t capacity) : model_(model), particleLimit_(capacity)
{
    // The model must be in place before resize, which takes the number of values per particle from
    // it. A group with any capacity needs a model.
    hold(model_);
    resize(capacity);
}

Group::~Group()
{
    destroyAllBuffers();
}

void Group::releaseChildren()
{
    release(model_, true);
    model_ = nullptr;
    release(renderer_, true);
    renderer_ = nullptr;
    for (Emitter* emitter : emitters_)
        release(emitter, true);
    emitters_.clear();
    // This list holds bare pointers to the emitters just released, so it must not outlast them.
    activeEmitters_.clear();
}

Registerable* Group::clone() const
{
    // The copy takes over the settings but no particles and no queued births. Renderer and
    // emitters go through the setters so that the copy holds them in its own right.
    auto* copy = new Group(model_, capacity_);
    copy->setRenderer(renderer_);
    for (Emitter* emitter : emitters_)
        copy->addEmitter(emitter);
    copy->updateCallback_ = updateCallback_;
    copy->birthCallback_ = birthCallback_;
    copy->deathCallback_ = deathCallback_;
    copy->updateUserData_ = updateUserData_;
    copy->birthUserData_ = birthUserData_;
    copy->deathUserData_ = deathUserData_;
    copy->sortMode = sortMode;
    copy->aabbComputing_ = aabbComputing_;
    copy->distanceComputation_ = distanceComputation_;
    return copy;
}

void Group::setRenderer(Renderer* renderer)
{
    if (renderer == renderer_)
        return;
    // The old renderer removes its buffers from this group while it is still held; once released,
    // it may no longer be there to call.
    if (renderer_ != nullptr)
        renderer_->destroyBuffers(*this);
    hold(renderer);
    release(renderer_);
    renderer_ = renderer;
}

void Group::addEmitter(Emitter* emitter)
{
    // An emitter is listed at most once. A second entry would draw on its tank twice per update
    // and survive removeEmitter, which erases a single entry.
    if (emitter == nullptr || std::find(emitters_.begin(), emitters_.end(), emitter) != emitters_.end())
        return;
    hold(emitter);
    emitters_.push_back(emitter);
}

void Group::removeEmitter(Emitter* emitter)
{
    const auto it = std::find(emitters_.begin(), emitters_.end(), emitter);
    if (it == emitters_.end())
        return;
    emitters_.erase(it);
    release(emitter);
}

void Group::setCustomUpdate(UpdateCallback callback, void* userData)
{
    updateCallback_ = callback;
    updateUserData_ = userData;
}

void Group::setCustomBirth(BirthCallback callback, void* userData)
{
    birthCallback_ = callback;
    birthUserData_ = userData;
}

void Group::setCustomDeath(DeathCallback callback, void* userData)
{
    deathCallback_ = callback;
    deathUserData_ = userData;
}

void Group::resize(std::size_t capacity)
{
    const std::size_t values = model_ != nullptr ? static_cast<std::size_t>(model_->getNbEnabled()) : 0;
    const std::size_t finals = model_ != nullptr ? static_cast<std::size_t>(model_->getNbMutable()) : 0;
    capacity_ = capacity;
    particles_.resize(capacity);
    data_.resize(capacity);
    current_.resize(capacity * values);
    final_.resize(capacity * finals);
    // Growing a vector can move its storage, which would leave the pointers in the handles
    // dangling, so every slot is bound again.
    for (std::size_t i = 0; i < capacity; ++i)
    {
        bindParticle(i);
        particles_[i].invalidateColor();
    }
}

void Group::bindParticle(std::size_t index)
{
    const std::size_t values = static_cast<std::size_t>(model_->getNbEnabled());
    const std::size_t finals = static_cast<std::size_t>(model_->getNbMutable());
    Particle& particle = particles_[index];
    particle.group_ = this;
    particle.index_ = index;
    particle.data_ = &data_[index];
    // With 3 enabled parameters, slot 2 owns the values 6 to 8. The final values have their own
    // stride, as only mutable parameters have one.
    particle.current_ = current_.data() + index * values;
    particle.final_ = final_.data() + index * finals;
}

const irr::core::matrix4& Group::transform() const
{
    return system_ != nullptr ? system_->getTransform() : irr::core::IdentityMatrix;
}

void Group::queue(const AddedParticles& added)
{
    // An entry with a count of 0 must never enter the queue: launch and pushParticle lower the
    // count before they compare it with 0, so it would wrap around.
    if (added.count == 0)
        return;
    // After reallocate has lowered the limit, the storage keeps its size and pushParticle may fill
    // it past that limit. The surplus is removed here.
    while (nbActive_ > particleLimit_)
        deactivate(0);
    added_.push_back(added);
    nbBuffered_ += added.count;
}

void Group::addParticles(uint32_t count, const Vector3D& position, const Vector3D& velocity)
{
    queue({count, true, position, velocity, nullptr});
}

void Group::addParticles(uint32_t count, Emitter* emitter)
{
    if (emitter != nullptr)
        queue({count, false, {}, {}, emitter});
}

void Group::addParticles(uint32_t count, const Vector3D& position, Emitter* emitter)
{
    // The emitter still sets the velocity; launch then replaces the emitter's position with the
    // given one.
    if (emitter != nullptr)
        queue({count, true, position, {}, emitter});
}

void Group::flushAddedParticles()
{
    // Each push uses up one queued birth, whether it is launched or dropped for lack of room, and
    // so brings the loop nearer its end.
    while (nbBuffered_ > 0 && pushParticle())
    {
    }
}

void Group::empty()
{
    // The slots keep their old data, which launch initializes again before a slot is reused.
    nbActive_ = 0;
    added_.clear();
    nbBuffered_ = 0;
}

void Group::launch(Particle& particle)
{
    // Sets up a slot that may be new or just vacated by a dead particle. A queued birth is taken
    // before any emitter birth, and within the queue the oldest entry comes first.
    particle.init();
    if (nbBuffered_ > 0)
    {
        AddedParticles& added = added_.front();
        if (added.emitter != nullptr)
            added.emitter->emit(particle, transform());
        else
            particle.velocity() = added.velocity;
        if (added.hasPosition)
            particle.position() = added.position;
        --nbBuffered_;
        if (--added.count == 0)
            added_.pop_front();
    }
    else if (activeEmitter_ < activeEmitters_.size())
    {
        // Entries are listed only with at least one birth, so the count cannot wrap. Once it
        // reaches 0, the next launch turns to the next emitter.
        auto& [emitter, births] = activeEmitters_[activeEmitter_];
        emitter->emit(particle, transform());
        if (--births == 0)
            ++activeEmitter_;
    }
    // Set once the position is final, so that the particle does not seem to have moved before its
    // first step.
    particle.oldPosition() = particle.position();
    particle.interpolateParameters();
    // The callback runs after the parameters are set, so it can override them, and before the box
    // and the distance, so a position it changes is counted.
    if (birthCallback_ != nullptr)
        birthCallback_(particle, birthUserData_);
    if (aabbComputing_)
        takeIntoBox(particle.position());
    if (distanceComputation_)
        particle.data_->sqrDist = (particle.position() - System::getCameraPosition()).getLengthSQ();
    // Particles born in the same update get slightly different ages, 0, 0.00001, 0.00002 and so
    // on, which gives sorting by age a definite order among them.
    particle.setAge(birthAgeOffset_);
    birthAgeOffset_ += 0.00001f;
}

bool Group::pushParticle()
{
    if (nbActive_ < capacity_)
    {
        launch(particles_[nbActive_++]);
        return true;
    }
    // A full pool with an empty queue is the one case that returns false; it tells the callers'
    // loops to stop.
    if (nbBuffered_ == 0)
        return false;
    // No room: the next queued birth is dropped.
    --nbBuffered_;
    if (--added_.front().count == 0)
        added_.pop_front();
    return true;
}

void Group::deactivate(std::size_t index)
{
    if (nbActive_ == 0)
        return;
    --nbActive_;
    // The last active particle takes over the freed slot, so the order is not kept, and a loop
    // over the slots must look at the same index again.
    swapParticles(index, nbActive_);
}

void Group::swapParticles(std::size_t a, std::size_t b)
{
    // Both slots are about to show other data, so their colors must be worked out anew. This
    // happens even when a equals b, as when the last active particle dies.
    particles_[a].invalidateColor();
    particles_[b].invalidateColor();
    if (a == b)
        return;
    // Only the contents trade places. A Particle reference held across this call stands for the
    // same slot but for a different particle.
    std::swap(data_[a], data_[b]);
    const auto values = static_cast<std::size_t>(model_->getNbEnabled());
    std::swap_ranges(current_.begin() + static_cast<std::ptrdiff_t>(a * values),
                     current_.begin() + static_cast<std::ptrdiff_t>((a + 1) * values),
                     current_.begin() + static_cast<std::ptrdiff_t>(b * values));
    const auto finals = static_cast<std::size_t>(model_->getNbMutable());
    std::swap_ranges(final_.begin() + static_cast<std::ptrdiff_t>(a * finals),
                     final_.begin() + static_cast<std::ptrdiff_t>((a + 1) * finals),
                     final_.begin() + static_cast<std::ptrdiff_t>(b * finals));
}

void Group::takeIntoBox(const Vector3D& position)
{
    aabbMin_.X = std::min(aabbMin_.X, position.X);
    aabbMin_.Y = std::min(aabbMin_.Y, position.Y);
    aabbMin_.Z = std::min(aabbMin_.Z, position.Z);
    aabbMax_.X = std::max(aabbMax_.X, position.X);
    aabbMax_.Y = std::max(aabbMax_.Y, position.Y);
    aabbMax_.Z = std::max(aabbMax_.Z, position.Z);
}

void Particle::moveMutableParameters(const Model& model, float share)
{
    // Clearing the lowest set bit each time visits just the mutable parameters: flags of binary
    // 1010 give parameter 1, then 3.
    for (uint32_t bits = model.getMutableFlags(); bits != 0; bits &= bits - 1)
    {
        const auto param = static_cast<ModelParam>(std::countr_zero(bits));
        const int finalIndex = model.getMutableIndex(param);
        const int index = model.getParamIndex(param);
        // The share is the step divided by the life left, which yields a straight line. From 0 to
        // 10 with 2 s left, a step of 0.5 s covers a quarter and gives 2.5; the next covers a
        // third of the remaining 7.5 and gives 5.
        writeValue(index, param, current_[index] + (final_[finalIndex] - current_[index]) * share);
    }
}

// One particle's step: it ages by the time and moves; mutable parameters cover the rest of the way to
// their final values in proportion to the time, interpolated ones follow their graphs. True when its life
// ended. Kept beside the group's walk (its only caller) and forced in line, with the model's switches read
// once for the walk; it reads the particle's data by its index, so that the walk touches the particle
// handles only for parameters and callbacks.
[[gnu::always_inline]] inline bool Group::stepParticle(std::size_t index, const StepRule& rule)
{
    ParticleData& data = data_[index];
    data.age += rule.time;
    if (!rule.immortal)
    {
        // Taken before the subtraction, since the share is measured against the life left at the
        // start of the step. Past the check below it is greater than the step, so the division is
        // valid.
        const float lifeBefore = data.life;
        data.life -= rule.time;
        // A dying particle returns before it moves, so the death callback finds it at its last
        // position. The negated test also ends a life that is not a number.
        if (!(data.life > 0.f))
            return true;
        if (rule.mutableParameters)
            particles_[index].moveMutableParameters(*model_, rule.time / lifeBefore);
    }
    data.oldPosition = data.position;
    data.position += data.velocity * rule.time;
    if (rule.interpolated)
        particles_[index].interpolateParameters();
    return false;
}

bool Group::update(float deltaTime, float frameRate)
{
    // 1. Births of the active emitters, and whether any emitter still lives.
    activeEmitters_.clear();
    activeEmitter_ = 0;
    bool liveEmitter = false;
    uint64_t pending = nbBuffered_;
    for (Emitter* emitter : emitters_)
    {
        // Read before updateNumber draws on the tank, so the update that empties a tank still
        // counts its emitter as live. Inactive emitters count too, which keeps a group with a
        // paused emitter going.
        liveEmitter = liveEmitter || !emitter->isSleeping();
        if (!emitter->isActive())
            continue;
        const uint32_t births = emitter->updateNumber(deltaTime);
        if (births > 0)
        {
            activeEmitters_.emplace_back(emitter, births);
            pending += births;
        }
    }

    // 2. A fresh box.
    if (aabbComputing_)
    {
        // Inverted limits make the first position taken in set both corners.
        aabbMin_.set(FLT_MAX, FLT_MAX, FLT_MAX);
        aabbMax_.set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    }

    // 3. to 5. The slice of this update.
    const int32_t slices = SliceCount(frameRate);
    // A new cycle starts when the last one is complete, or when a better frame rate has lowered
    // the number of slices to the current index or below.
    if (sliceIndex_ > 0 && sliceIndex_ < slices)
        sliceTime_ += deltaTime;
    else
    {
        sliceStart_ = 0;
        sliceTime_ = deltaTime;
        sliceIndex_ = 0;
    }
    ++sliceIndex_;
    const auto active = static_cast<int64_t>(nbActive_);
    // With 100 active particles and 3 slices the ends are 34, 68 and 101. The added 1 makes up for
    // the rounding down, and the last slice reaches past the end so that no particle is left out.
    const int64_t sliceEnd = sliceIndex_ < slices ? (active / slices + 1) * sliceIndex_ : active + 1;
    birthAgeOffset_ = 0.f;

    // 7. The walk over the slice.
    const float time = sliceTime_;
    const StepRule rule{time, model_->isImmortal(), model_->getMutableFlags() != 0,
                        model_->getInterpolatedFlags() != 0};
    // Counts the particles looked at, while k is the slot. They drift apart when a particle is
    // removed: another one moves into slot k, so k stays while the count goes on, and the slice
    // limits refer to the count.
    int64_t visit = 0;
    std::size_t k = 0;
    while (k < nbActive_)
    {
        if (visit >= sliceStart_ && visit < sliceEnd)
        {
            bool dies = stepParticle(k, rule);
            // Asked only about particles that survived their step; returning true kills the
            // particle as if its life had ended.
            if (!dies && updateCallback_ != nullptr)
                dies = updateCallback_(particles_[k], time, updateUserData_);
            if (dies)
            {
                Particle& particle = particles_[k];
                // Has to run before the slot is reused or swapped away, while the handle still
                // shows the dead particle.
                if (deathCallback_ != nullptr)
                    deathCallback_(particle, deathUserData_);
                // A waiting birth takes over the slot directly, which saves a swap and is not
                // subject to the thinning below. The newborn is not stepped in this update, and
                // launch itself enters it into the box.
                if (pending > 0 && hasBirth())
                {
                    launch(particle);
                    --pending;
                }
                else
                {
                    particle.data_->sqrDist = 0.f;
                    deactivate(k);
                    ++visit;
                    continue;
                }
            }
            else
            {
                const Vector3D& position = data_[k].position;
                if (aabbComputing_)
                    takeIntoBox(position);
                if (distanceComputation_)
                    data_[k].sqrDist = (position - System::getCameraPosition()).getLengthSQ();
            }
        }
        ++visit;
        ++k;
    }
    // 8.
    sliceStart_ = static_cast<int32_t>(sliceEnd);

    // 10. New particles, thinned at low frame rates.
    const auto births = ThinBirths(static_cast<uint32_t>(std::min<uint64_t>(pending, UINT32_MAX)), frameRate);
    // Counts only births that did not already replace a dead particle. In a full pool each round
    // drops a queued birth, and the loop ends when none is left.
    for (uint32_t i = 0; i < births && hasBirth(); ++i)
    {
        if (!pushParticle())
            break;
    }
    // Emitter births that were not launched are lost; queued ones wait.
    activeEmitters_.clear();
    // Reset together with the list, so that a launch outside an update finds no emitter births
    // left over.
    activeEmitter_ = 0;

    // 11. Order.
    if (nbActive_ > 1 && (sortMode == SORT_BY_DISTANCE || sortMode == SORT_BY_AGE))
        sortParticles(0, static_cast<int32_t>(nbActive_) - 1, sortMode == SORT_BY_AGE);

    // 12.
    if (!aabbComputing_ || nbActive_ == 0)
    {
        // Without particles the inverted start limits would remain, so the box becomes a point at
        // the origin.
        aabbMin_.set(0.f, 0.f, 0.f);
        aabbMax_.set(0.f, 0.f, 0.f);
    }
    return liveEmitter || nbActive_ > 0;
}

void Group::sortParticles(int32_t first, int32_t last, bool byAge)
{
    // Quicksort with the middle element as pivot: by age smaller first, by distance larger first.
    while (first < last)
    {
        // The negated distance lets one ascending sort serve both modes: squared distances 9 and 4
        // become -9 and -4, so the farther particle comes first. The distances are filled in only
        // while distanceComputation_ is on.
        const auto key = [&](int32_t i) {
            const ParticleData& data = data_[static_cast<std::size_t>(i)];
            return byAge ? data.age : -data.sqrDist;
        };
        // Kept as a value because the swaps may move the pivot element. The middle is rounded down
        // so that it is never the last element, which guarantees that both parts are smaller than
        // the whole.
        const float pivot = key((first + last) / 2);
        int32_t i = first - 1;
        int32_t j = last + 1;
        for (;;)
        {
            do
                ++i;
            while (key(i) < pivot);
            do
                --j;
            while (key(j) > pivot);
            if (i >= j)
                break;
            swapParticles(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
        }
        // Recurse into the smaller side, loop on the larger: the depth stays logarithmic.
        if (j - first < last - j)
        {
            sortParticles(first, j, byAge);
            first = j + 1;
        }
        else
        {
            sortParticles(j + 1, last, byAge);
            last = j;
        }
    }
}

void Group::reallocate(std::size_t capacity)
{
    if (capacity < capacity_)
    {
        // Only the particles beyond the new limit go (never more than are active).
        while (nbActive_ > capacity)
            deactivate(0);
    }
    // Shrinking lowers just this limit and keeps the storage: going from 100 to 40 and then to 70
    // allocates nothing.
    particleLimit_ = capacity;
    if (capacity > capacity_)
    {
        resize(capacity);
        // The buffers were made for the old capacity and would be too small, so they are removed,
        // and pointers obtained from getBuffer are no longer valid.
        destroyAllBuffers();
    }
}

Buffer* Group::createBuffer(const std::string& name, const BufferCreator& creator, uint32_t flag,
                            bool /*swapEnabled*/) const
{
    // The group owns its buffers, so an earlier one of this name is deleted before its entry is
    // overwritten. If the creator then fails, no buffer is left under the name.
    destroyBuffer(name);
    Buffer* buffer = creator.createBuffer(capacity_, *this);
    if (buffer == nullptr)
        return nullptr;
    buffer->flag_ = flag;
    buffer->swapEnabled_ = false;
    buffers_[name] = buffer;
    return buffer;
}

Buffer* Group::getBuffer(const std::string& name) const
{
    const auto it = buffers_.find(name);
    return it == buffers_.end() ? nullptr : it->second;
}

void Group::destroyBuffer(const std::string& name) const
{
    const auto it = buffers_.find(name);
    if (it == buffers_.end())
        return;
    // Deleted before the erase, which makes the iterator invalid.
    delete it->second;
    buffers_.erase(it);
}

void Group::destroyAllBuffers() const
{
    for (auto& [name, buffer] : buffers_)
        delete buffer;
    buffers_.clear();
}

} // namespace SPK
