/*
 * Plays a particle definition around a target object through a SPARK driver. Play copies the
 * definition into the parameter record, ties the driver's keys to those parameter codes, then
 * builds the driver, its node and its renderer settings. Update lays particles along the travelled
 * path when a spacing is set, refills the tank, turns the spiral and runs the driver. Births come
 * back through OnBirth to Birth, which sets atlas cell, place, velocity and angle. EmissionPoint
 * and EmissionVelocity serve both ways of emitting and share the arm index and the spin.
 */
#include "effects/particles/kinds/adv_plasma.h"

#include "effects/particles/particle_random.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "model/objects/spaceship.h"
#include "visage/declarations/particle_system_definition.h"
#include "visage/records/record_wire.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace particles::adv_plasma
{
namespace
{
// Parameter codes of this kind. The high four bits fix the value's size, so 0x00 to 0x02 are
// one-byte flags and must be read through GetValue, not as a 4-byte number.
constexpr uint8_t kLocalSpace = 0x00;
constexpr uint8_t kScaleSize = 0x01;
constexpr uint8_t kScaleEmission = 0x02;
constexpr uint8_t kParticleCount = 0x10;
constexpr uint8_t kEmissionRate = 0x11;
constexpr uint8_t kEmissionDistance = 0x12;
constexpr uint8_t kSpriteIndex = 0x20;
constexpr uint8_t kAtlasColumns = 0x21;
constexpr uint8_t kAtlasRows = 0x22;
constexpr uint8_t kVisageIndex = 0x23;
constexpr uint8_t kDirection = 0x50;
constexpr uint8_t kInheritMin = 0x70;
constexpr uint8_t kInheritMax = 0x71;
constexpr uint8_t kRandomSpeedMin = 0x72;
constexpr uint8_t kRandomSpeedMax = 0x73;
constexpr uint8_t kSobSpeedMin = 0x74;
constexpr uint8_t kSobSpeedMax = 0x75;
constexpr uint8_t kRandomAngle = 0x76;
constexpr uint8_t kRandomAngleRange = 0x77;
// The first of a run of codes, one per gradient colour: colour i is stored at 0x90 + i.
constexpr uint8_t kFirstColour = 0x90;
constexpr uint8_t kInitialAngleMin = 0xC0;
constexpr uint8_t kInitialAngleMax = 0xC1;
constexpr uint8_t kGlobalOpacity = 0xF0;
constexpr uint8_t kEmitterTank = 0xF1;
constexpr uint8_t kEmitterReset = 0xF2;
constexpr uint8_t kMisc2 = 0xF4; // BURST: origin spread minimum; SPIRAL: arms
constexpr uint8_t kMisc3 = 0xF5; // BURST: origin spread maximum; SPIRAL: arm emission velocity
constexpr uint8_t kMisc4 = 0xF6; // SPIRAL: arm rotation speed
constexpr uint8_t kMisc5 = 0xF7; // SPIRAL: arm emission distance
// The definition's behavior value for a spiral; any other value is emitted as a burst.
constexpr int32_t kSpiral = 1;
constexpr float kPi = std::numbers::pi_v<float>;
// Radians in one degree: multiply to get radians, divide to get degrees.
constexpr float kDegrees = kPi / 180.f;
constexpr float kSame = 1e-6f;

irr::core::vector3df Position(const SpaceObject& object)
{
    return {static_cast<float>(object.m_x), static_cast<float>(object.m_y), static_cast<float>(object.m_z)};
}

// Between two bounds: the bound itself when both are equal, else a stream B draw.
float Between(float low, float high)
{
    return low == high ? low : RandomRange(low, high);
}

// Splits a colour with alpha in the top byte: 0x80FF0000 gives red 1, green 0, blue 0 and alpha
// 128/255, about 0.5.
decls::Colour4 ColourOf(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.f, static_cast<float>((argb >> 8) & 0xFF) / 255.f,
            static_cast<float>(argb & 0xFF) / 255.f, static_cast<float>(argb >> 24) / 255.f};
}
} // namespace

AdvancedPlasmaParticles::AdvancedPlasmaParticles() : DrivenParticleSystem(kAdvPlasma, true)
{
    // The driver keeps this object's address for OnBirth to cast back, so the pointer stored here
    // must be exactly an AdvancedPlasmaParticles.
    driver.extensionKind = this;
    driver.birthCallback = &AdvancedPlasmaParticles::OnBirth;
}

bool AdvancedPlasmaParticles::Local() const
{
    const void* flag = parameters.GetValue(kLocalSpace);
    return flag != nullptr && *static_cast<const uint8_t*>(flag) != 0;
}

int32_t AdvancedPlasmaParticles::ArmCount() const
{
    // A spiral has at least one arm, whatever its definition says.
    const float arms = parameters.GetFloat(kMisc2);
    // A count that is not a number fails both tests and gives one arm, and the upper limit keeps
    // the cast in range; 2.7 gives 2. The result is at least 1, so callers can divide by it.
    return arms >= 1.f && arms < 1e6f ? static_cast<int32_t>(arms) : 1;
}

// The definition is kept by pointer and read again at each birth, so it must outlive the system.
// Features and keys are set before Build, while the group, node and renderer are fetched only
// after it.
void AdvancedPlasmaParticles::Play(const ParticleSystemDefinition& definition, SpaceObject* target,
                                   irr::scene::ISceneNode* parent)
{
    definition_ = &definition;
    binding.SetTarget(target);

    using namespace spark;
    const auto colours = static_cast<int>(definition.colors.size());
    if (colours >= 1)
    {
        driver.features |= kColourGradient;
        // The plain name is this file's parameter code and hides the driver's key of the same
        // name, which therefore needs the spark:: prefix. The same holds for the tank, rate and
        // atlas keys below.
        driver.SetKey(spark::kFirstColour, kFirstColour);
        driver.maxColours = std::min(colours, SparkParticles::kMaxColours);
        for (int i = 0; i < colours && i < 0x10; ++i)
            parameters.SetColour(static_cast<uint8_t>(kFirstColour + i),
                                 ColourOf(definition.colors[static_cast<std::size_t>(i)])); // 0x97 on: refused
    }
    const auto flag = [&](uint8_t code, bool value)
    {
        const uint8_t byte = value ? 1 : 0;
        parameters.SetBytes(code, &byte, 1);
    };
    // Sizes are stored as three floats, here the same on each axis.
    const auto size = [&](uint8_t code, float value) { parameters.SetVector(code, value, value, value); };
    flag(kLocalSpace, definition.local);
    flag(kScaleSize, definition.scaleSize);
    flag(kScaleEmission, definition.scaleEmission);
    parameters.SetFloat(kEmitterTank, definition.tank);
    parameters.SetFloat(kEmitterReset, definition.tank_reset);
    // A shock wave gets a hundred times the defined quantity: 20 becomes 2000. The driver takes
    // its capacity from this parameter, which also limits how many particles one move can lay by
    // distance.
    const bool shockwave = target != nullptr && target->SobType() == SOB_WAVE;
    parameters.SetFloat(kParticleCount, definition.max_quantity * (shockwave ? 100.f : 1.f));
    parameters.SetFloat(kEmissionRate, definition.emission_rate);
    parameters.SetFloat(kEmissionDistance, definition.emission_distance);
    parameters.SetFloat(kGlobalOpacity, 1.f);
    parameters.SetFloat(0xD0, definition.rotationspeed_min);
    parameters.SetFloat(0xD1, definition.rotationspeed_max);
    parameters.SetFloat(0xB0, definition.lifespan_min);
    parameters.SetFloat(0xB1, definition.lifespan_max);
    size(0x30, definition.start_size_min);
    size(0x31, definition.start_size_max);
    size(0x32, definition.end_size_min);
    size(0x33, definition.end_size_max);
    parameters.SetFloat(kInheritMin, definition.inheritvelocity_min);
    parameters.SetFloat(kInheritMax, definition.inheritvelocity_max);
    parameters.SetFloat(kRandomSpeedMin, definition.random_speed_min);
    parameters.SetFloat(kRandomSpeedMax, definition.random_speed_max);
    parameters.SetFloat(kRandomAngle, definition.random_angle);
    parameters.SetFloat(kRandomAngleRange, definition.random_angle_range);
    parameters.SetFloat(kSobSpeedMin, definition.sob_speed_min);
    parameters.SetFloat(kSobSpeedMax, definition.sob_speed_max);
    parameters.SetFloat(kInitialAngleMin, definition.initial_angle_min);
    parameters.SetFloat(kInitialAngleMax, definition.initial_angle_max);
    parameters.SetInt(kAtlasColumns, definition.atlasWidth);
    parameters.SetInt(kAtlasRows, definition.atlasHeight);
    parameters.SetInt(kVisageIndex, definition.behavior);
    // Fills 0xF4 to 0xF7 in order; what each holds depends on whether the definition is a burst or
    // a spiral.
    for (int i = 0; i < 4; ++i)
        parameters.SetFloat(static_cast<uint8_t>(kMisc2 + i), definition.behaviourSettings[i]);
    parameters.SetInt(kSpriteIndex, definition.atlasIndex);
    parameters.SetVector(kDirection, 0.f, 0.f, 0.f);

    driver.SetKey(kEmitterPosition, 0x40);
    driver.SetKey(kRotationSpeed1, 0xD0);
    driver.SetKey(kRotationSpeed2, 0xD1);
    driver.rotationMode = 2;
    driver.SetKey(kLifeMin, 0xB0);
    driver.SetKey(kLifeMax, 0xB1);
    driver.SetKey(kStartSizeMin, 0x30);
    driver.SetKey(kStartSizeMax, 0x31);
    driver.SetKey(kEndSizeMin, 0x32);
    driver.SetKey(kEndSizeMax, 0x33);
    driver.SetKey(kCapacity, kParticleCount);
    driver.SetKey(spark::kEmitterTank, kEmitterTank);
    driver.SetKey(spark::kEmissionRate, kEmissionRate);
    driver.SetKey(kTexture, 0xE0);
    driver.SetKey(spark::kAtlasColumns, kAtlasColumns);
    driver.SetKey(spark::kAtlasRows, kAtlasRows);
    driver.SetKey(kOpacity, kGlobalOpacity);
    driver.features |= kAlphaByOpacity | kEmitWhileClockRuns | kRandomSizes;
    // The flags name the particle values Birth relies on: it writes the angle and the atlas cell,
    // and reads the custom value that marks particles laid by distance.
    driver.Build(Device(), 128, SPK::FLAG_ANGLE | SPK::FLAG_TEXTURE_INDEX | SPK::FLAG_CUSTOM_0, 0, 0, true);
    // Sorting by age needs no camera distance, so that computation is switched off.
    driver.Group()->sortMode = SPK::SORT_BY_AGE;
    driver.Group()->enableDistanceComputation(false);

    irr::scene::ISceneNode* holder = parent != nullptr ? parent : mountNode;
    if (holder == nullptr && sceneManager_ != nullptr)
        holder = sceneManager_->getRootSceneNode();
    // Only a local definition hands its holder to CreateNode. A world-space node is hung under the
    // holder afterwards, so that the node's absolute scale, which BasePoint applies, takes in the
    // holder's.
    driver.CreateNode(sceneManager_, "AdvPlasmaParticles::Initialize", definition.local ? holder : nullptr);
    if (SPK::IRR::IRRSystem* node = driver.Node())
    {
        if (holder != nullptr && node->getParent() != holder)
            node->setParent(holder);
        // Without culling the node is drawn even when its bounding box is out of view, as a trail
        // can be while its particles still show.
        node->setAutomaticCulling(irr::scene::EAC_OFF);
    }

    SPK::IRR::IRRQuadRenderer* renderer = driver.Renderer();
    irr::video::IVideoDriver* videoDriver = sceneManager_ != nullptr ? sceneManager_->getVideoDriver() : nullptr;
    // A refused or unloadable texture does not stop the set-up: the remaining renderer settings
    // are still applied.
    if (!IsDataFileName(definition.atlasTexture))
        LOG(WARNING) << "A particle system's texture outside the data folder was refused: " << definition.atlasTexture;
    else if (videoDriver != nullptr && !definition.atlasTexture.empty())
        if (irr::video::ITexture* texture = videoDriver->getTexture(definition.atlasTexture.c_str()))
            renderer->setTexture(texture);
    renderer->setTexturingMode(SPK::TEXTURE_2D);
    renderer->setBlending(definition.blending_add ? SPK::BLENDING_ADD : SPK::BLENDING_ALPHA);
    // Nearer geometry hides the particles, but as they write no depth they do not cut holes into
    // each other.
    renderer->enableDepthTest(true);
    renderer->enableDepthWrite(false);
    // An atlas size of zero or less counts as one column or row.
    renderer->setAtlasDimensions(std::max(definition.atlasWidth, 1), std::max(definition.atlasHeight, 1));
}

irr::core::vector3df AdvancedPlasmaParticles::BasePoint(float u) const
{
    irr::core::vector3df point = mountOffset;
    SpaceObject* target = binding.Target();
    if (!Local() && target != nullptr)
    {
        // Turns the offset by the heading and swaps axes, so the mount's Y becomes height. At
        // heading 0 the angle is -90 degrees and (1, 2, 3) becomes (3, -1, 2).
        const float a = static_cast<float>(-target->m_heading) - kPi / 2.f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        point.set(point.X * c - point.Z * s, point.Z * c + point.X * s, point.Y);
        if (const irr::scene::ISceneNode* node = driver.Node())
            point *= node->getAbsoluteTransformation().getScale();
    }
    if (ringMode != 0)
    {
        // Spreads u over the arc in radians: 0 gives centre minus half width, 0.5 the centre and 1
        // centre plus half width. Y is negated, so a growing angle runs the opposite way round
        // from the usual one.
        const double t = ringHalfWidth * (2.0 * u - 1.0) + ringCentre;
        point.X += static_cast<float>(ringRadius * std::cos(t));
        point.Y += static_cast<float>(ringRadius * -std::sin(t));
    }
    return point;
}

irr::core::vector3df AdvancedPlasmaParticles::EmissionPoint()
{
    if (parameters.GetInt(kVisageIndex) == kSpiral)
    {
        const float distance = parameters.GetFloat(kMisc5);
        // Written as a negated test so that a distance that is not a number also takes this exit,
        // which gives the object's own origin without mount offset or ring.
        if (!(distance >= 0.1f))
            return {};
        // Arms are evenly spaced and turned by the spin, which is kept in radians. With four arms,
        // arm 1 and no spin the angle is 90 degrees, so the offset points along -X; arm 0 points
        // along +Y.
        const float angle = (360.f / static_cast<float>(ArmCount()) * arm_ + spin_ / kDegrees) * kDegrees;
        return BasePoint(NextUnitFloat()) + irr::core::vector3df(-std::sin(angle), std::cos(angle), 0.f) * distance;
    }
    const float theta = 2.f * kPi * NextUnitFloat();
    const float u = NextUnitFloat();
    const float low = parameters.GetFloat(kMisc2);
    // The radius is even between the bounds, not over the area, so particles lie denser near the
    // inner bound. Bounds 2 and 6 with a draw of 0.25 give 3.
    const float radius = low + (parameters.GetFloat(kMisc3) - low) * u;
    return BasePoint(NextUnitFloat()) + irr::core::vector3df(-std::sin(theta), std::cos(theta), 0.f) * radius;
}

// Adds up the separate velocity sources. It is not a pure query: for a spiral each call moves on
// to the next arm, and the sources in use take random draws.
irr::core::vector3df AdvancedPlasmaParticles::EmissionVelocity(const irr::core::vector3df& point)
{
    irr::core::vector3df velocity;
    if (parameters.GetInt(kVisageIndex) == kSpiral)
    {
        const int32_t arms = ArmCount();
        // Wraps at the arm count: with three arms, arm 2 is followed by arm 0.
        arm_ = static_cast<uint8_t>((arm_ + 1) % arms);
        const float angle = (360.f / static_cast<float>(arms) * arm_ + spin_ / kDegrees) * kDegrees;
        velocity = irr::core::vector3df(-std::sin(angle), std::cos(angle), 0.f) * parameters.GetFloat(kMisc3);
    }
    SpaceObject* target = binding.Target();
    if (target == nullptr)
        return velocity;
    const bool local = Local();
    const float inheritMin = parameters.GetFloat(kInheritMin);
    const float inheritMax = parameters.GetFloat(kInheritMax);
    // Local particles already move with the node, so only world-space ones take over the object's
    // velocity. Two zero bounds skip the random draw as well.
    if (!local && !(inheritMin == 0.f && inheritMax == 0.f))
    {
        double vx = 0.0, vy = 0.0, vz = 0.0;
        target->GetVelocity3(vx, vy, vz);
        irr::core::vector2df w(static_cast<float>(vx), static_cast<float>(vy));
        // On a ring the unit direction from the object to the point replaces the object's
        // velocity, so the particles fly outward.
        if (ringMode != 0)
            w = irr::core::vector2df(point.X, point.Y).normalize();
        const float k = Between(inheritMin, inheritMax);
        velocity.X += k * w.X * 1000.f;
        velocity.Y += k * w.Y * 1000.f;
    }
    if (target->SobType() == SOB_SPACESHIP)
    {
        // The type check above is what makes this cast valid.
        const auto& ship = static_cast<const Spaceship&>(*target);
        if ((ship.m_contextFlag & 0x1) != 0)
        {
            const float phi = static_cast<float>(ship.m_heading);
            // The unsigned cast turns a direction of -1 into 255. At heading 0 the three cases add
            // (0, 75), (0, -75) and (75, 0).
            const auto side = static_cast<uint8_t>(ship.TurnDirection());
            if (side == 255)
                velocity += irr::core::vector3df(std::sin(phi), std::cos(phi), 0.f) * 75.f;
            else if (side == 1)
                velocity += irr::core::vector3df(-std::sin(phi), -std::cos(phi), 0.f) * 75.f;
            else
                velocity += irr::core::vector3df(std::cos(phi), -std::sin(phi), 0.f) * 75.f;
        }
    }
    const float speedMin = parameters.GetFloat(kRandomSpeedMin);
    const float speedMax = parameters.GetFloat(kRandomSpeedMax);
    if (speedMin != 0.f || speedMax != 0.f)
    {
        // A draw from 0 to 1 becomes a deviation of up to the range either way, in degrees.
        // Locally, with angle 0, range 10 and a draw of 0.75, the spread is 5 and the direction
        // -85 degrees.
        const float spread = (2.f * NextUnitFloat() - 1.f) * parameters.GetFloat(kRandomAngleRange);
        const float base = local ? -90.f : static_cast<float>(-target->m_heading) / kDegrees;
        const float theta = (parameters.GetFloat(kRandomAngle) + base + spread) * kDegrees;
        const float speed = Between(speedMin, speedMax);
        velocity.X += speed * std::cos(theta);
        velocity.Y += speed * std::sin(theta);
    }
    const float sobMin = parameters.GetFloat(kSobSpeedMin);
    const float sobMax = parameters.GetFloat(kSobSpeedMax);
    if (sobMin != 0.f || sobMax != 0.f)
    {
        const float k = Between(sobMin, sobMax);
        // Positive factors pull towards the object's origin, negative ones push away. The speed
        // grows with distance: at X 10 a factor of 2 adds -20, so from this term alone all points
        // would arrive after the same time.
        velocity.X -= point.X * k;
        velocity.Y -= point.Y * k;
    }
    return velocity;
}

void AdvancedPlasmaParticles::EmitByDistance(SpaceObject& target, float spacing)
{
    const irr::core::vector3df base = BasePoint(0.f);
    const irr::core::vector3df current = Position(target) + base;
    // A zero position stands for "not started": the first call only takes the current point, so no
    // line is drawn from the world's origin.
    if (lastEmission_.equals({0.f, 0.f, 0.f}, kSame))
        lastEmission_ = current;
    SPK::Group* group = driver.Group();
    SPK::Model* model = driver.Model();
    const irr::core::vector3df path = current - lastEmission_;
    const float length = path.getLength();
    float carried = carried_ >= 0.f ? carried_ : 0.f; // a carried distance that is not a number starts again
    if (length > carried)
    {
        // Particles added along the path are marked (first custom parameter 1): their birth keeps the place
        // and velocity given here. Never more than the pool holds, however far the object jumped.
        const float count = std::ceil((length - carried) / spacing);
        // With spacing 10, 4 carried over and a path of 25, the count is 3 and the particles lie
        // at 4, 14 and 24.
        const float laid = std::min(count, static_cast<float>(group->getParticlesCapacity()));
        model->setParam(SPK::PARAM_CUSTOM_0, 1.f);
        for (float i = 0.f; i < laid; ++i)
        {
            const irr::core::vector3df at = lastEmission_ + path * ((carried + i * spacing) / length);
            // The path already contains the base point, so it is taken off here and only the
            // spread around it is added.
            const irr::core::vector3df offset = EmissionPoint() - base;
            group->addParticles(1, at + offset, EmissionVelocity(offset));
        }
        // The waiting particles must be born while the mark is still 1; resetting it first would
        // let Birth move them to the object's present place.
        group->flushAddedParticles();
        model->setParam(SPK::PARAM_CUSTOM_0, 0.f);
        // The distance still to go before the next particle: 4 + 30 - 25 = 9 in the example above.
        // It uses the full count, not the number laid, so the spacing holds after a cut as well.
        carried = carried + count * spacing - length;
    }
    else
        carried -= length;
    carried_ = carried;
    lastEmission_ = current;
}

void AdvancedPlasmaParticles::Update(uint32_t time)
{
    if (definition_ == nullptr)
        return; // not played yet
    if (SpaceObject* target = binding.Target())
    {
        // Taken once, as the size at which the scale is 1. Zero means not taken yet, so a size of
        // 0 is stored as 1; a negative size gets a huge reference, which brings the scale down to
        // its lower limit in Birth.
        if (sizeReference_ == 0)
            sizeReference_ = target->m_size == 0 ? 1 : (target->m_size < 0 ? 2000000000 : target->m_size);
        // Laying by distance comes before the clipping test, so the last emission point keeps up
        // with the object and no long gap has to be filled when it is no longer clipped.
        const float spacing = parameters.GetFloat(kEmissionDistance);
        if (spacing > 0.f && driver.Group() != nullptr)
            EmitByDistance(*target, spacing);
        // While the target is clipped only about one update in 31 goes on; the others skip the
        // refill, the spin and the driver.
        if (target->IsClipped(true) && static_cast<int32_t>(31.f * RandomUnitFloat()) != 1)
            return;
    }
    if (!refillStarted_)
    {
        // The first update only starts the timer, so the first refill comes a full interval later.
        refillStarted_ = true;
        lastRefill_ = time;
    }
    const float reset = parameters.GetFloat(kEmitterReset);
    // The interval is in seconds and the time in milliseconds: 2 refills after more than 2000. The
    // unsigned difference stays right when the time wraps round.
    if (reset > 0.f && static_cast<float>(time - lastRefill_) > reset * 1000.f && driver.Emitter() != nullptr)
    {
        driver.Emitter()->setTank(std::trunc(parameters.GetFloat(kEmitterTank)));
        lastRefill_ = time;
    }
    // The spin grows by the clock's step in thousandths times the speed, in radians: a step of 50
    // at speed 2 adds 0.1.
    if (parameters.GetInt(kVisageIndex) == kSpiral)
        spin_ += static_cast<float>(clock.Current() - clock.Previous()) * 0.001f * parameters.GetFloat(kMisc4);
    ParticleSystem::Update(time);
    if (TakeChangedParameters())
        ReadDirection();
    ClearOffset();
    orientation.Normalize();
    driver.Update();
}

// Static because the driver calls back through a plain function pointer. The driver's own birth
// step runs first, so the values set by this kind replace those it shares with it.
void AdvancedPlasmaParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    auto* self = static_cast<spark::SparkParticles*>(driver);
    self->Birth(particle);
    static_cast<AdvancedPlasmaParticles*>(self->extensionKind)->Birth(particle);
}

void AdvancedPlasmaParticles::Birth(SPK::Particle& particle)
{
    const SPK::Model& model = *particle.getGroup().getModel();
    SPK::IRR::IRRQuadRenderer* renderer = driver.Renderer();
    // The definition's atlas cell; a negative index picks a random cell for each particle.
    const int32_t sprite = parameters.GetInt(kSpriteIndex);
    if (sprite < 0 && renderer != nullptr)
    {
        // Cutting off the fraction gives cells from 0: a 4 by 2 atlas has 8 cells, and a draw of
        // 0.6 gives 4.8, so cell 4.
        const int32_t cells = renderer->getAtlasColumns() * renderer->getAtlasRows();
        const auto cell = static_cast<float>(static_cast<int32_t>(NextUnitFloat() * static_cast<float>(cells)));
        particle.setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, cell);
    }
    else
        particle.setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, static_cast<float>(sprite));
    SpaceObject* target = binding.Target();
    const bool local = Local();
    if (target != nullptr)
    {
        // Worked out for marked particles too, although they keep their own place and velocity, so
        // the random draws and the arm advance happen for them as well.
        const irr::core::vector3df point = EmissionPoint();
        const irr::core::vector3df velocity = EmissionVelocity(point);
        if (!(particle.getParamCurrentValue(SPK::PARAM_CUSTOM_0) >= 0.5f))
        {
            particle.position() = local ? point : point + Position(*target);
            particle.velocity() = velocity;
        }
    }
    const float angleMin = parameters.GetFloat(kInitialAngleMin);
    const float angleMax = parameters.GetFloat(kInitialAngleMax);
    float angle = 0.f;
    // The bounds are in radians, unlike the direction angles. A range of a full turn or more means
    // any angle at all.
    if (angleMax - angleMin < 2.f * kPi)
    {
        angle = angleMin + (angleMax - angleMin) * NextUnitFloat();
        if (local)
            angle += target != nullptr ? static_cast<float>(-target->m_heading) : 0.f;
        else
            angle += std::atan2(particle.velocity().Y, particle.velocity().X);
    }
    else
        angle = RandomSignedUnitFloat() * kPi;
    if (model.isEnabled(SPK::PARAM_ANGLE))
        particle.setParamCurrentValue(SPK::PARAM_ANGLE, angle);

    if (definition_ == nullptr)
        return;
    SPK::StaticEmitter* emitter = driver.Emitter();
    if (target != nullptr && sizeReference_ != 0)
    {
        // Size relative to the first one seen, never below a tenth: with reference 200, size 50
        // gives 0.25 and size 10 gives 0.1, not 0.05.
        const float k = std::max(static_cast<float>(target->m_size) / static_cast<float>(sizeReference_), 0.1f);
        const void* scaleSize = parameters.GetValue(kScaleSize);
        // The scaled values go to the shared model, not to this particle alone. They start from
        // the definition each time, so repeated births do not compound the scale.
        if (scaleSize != nullptr && *static_cast<const uint8_t*>(scaleSize) != 0)
            driver.Model()->setParam(SPK::PARAM_SIZE, definition_->start_size_min * k,
                                     definition_->start_size_max * k, definition_->end_size_min * k,
                                     definition_->end_size_max * k);
        const void* scaleEmission = parameters.GetValue(kScaleEmission);
        if (scaleEmission != nullptr && *static_cast<const uint8_t*>(scaleEmission) != 0 && emitter != nullptr)
            emitter->setFlow(definition_->emission_rate * k);
    }
    // Comes last, so on a ring this flow replaces the one scaled by size. It follows the arc's
    // length: half width 0.5 and radius 80 give an arc of 80 and ten times the defined rate, and
    // from an arc of 160 on the factor stays at 20.
    if (ringMode != 0 && emitter != nullptr)
        emitter->setFlow(static_cast<float>(std::min(ringHalfWidth * 2.0 * ringRadius * 0.125, 20.0)) *
                         definition_->emission_rate);
}

} // namespace particles::adv_plasma
