// The indexed visage kinds: a declaration index with their own fields (mod colour, ship, laser, plasma,
// shadow) or without (player base, rat, planet).
#pragma once

#include "visage/visage.h"

#include <string>
#include <vector>

class Laser;
struct BeamSettings;
struct ParticleParameter;
using PlasmaParticleParameters = std::vector<ParticleParameter>;

namespace irr::scene
{
class ISceneNode;
}

class ModVisage : public IndexedVisage
{
public:
    explicit ModVisage(int16_t index = 0) : IndexedVisage(index) {}

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 5; }

    // The colour that item mods give the visage (ARGB).
    uint32_t modColour = 0xFFFFFFFF;
};

class ShipVisage : public ModVisage
{
public:
    explicit ShipVisage(int16_t index = 0) : ModVisage(index) {}

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 2; }
    // Builds its own graph (not through the factory, whose row hands the work here) with the builder the
    // declarations registered; nothing without one.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    // Not 0: the ship shows no floating name tag.
    uint8_t noNameTag = 0;
};

class MadscientistVisage : public ShipVisage
{
public:
    int32_t VisageType() const override { return 10; }
};

class UserbaseVisage : public IndexedVisage
{
public:
    int32_t VisageType() const override { return 3; }
};

class PlanetVisage : public IndexedVisage
{
public:
    int32_t VisageType() const override { return 17; }
    // Builds its own graph (not through the factory, whose row hands the work here) with the builder the
    // declarations registered; nothing without one.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

class RatVisage : public IndexedVisage
{
public:
    RatVisage() : IndexedVisage(229) {}
    int32_t VisageType() const override { return 12; }
};

// Carries two values for the indexed builders; the client only reads and writes them.
class ShadowVisage : public IndexedVisage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 15; }

    int32_t firstShadowValue = 65535;
    double secondShadowValue = 1.0;
};

class LaserVisage : public IndexedVisage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 4; }
    // A beam, a bundle of bolts or both, with their muzzle flashes, each driven by its animator.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
    // The node makers: under the parent, for the laser object. Each node gets its animator.
    irr::scene::ISceneNode* CreateBeam(irr::scene::ISceneNode* parent, const Laser& laser, int32_t core,
                                       int32_t glow, int32_t bulge, int32_t level, bool shader,
                                       const BeamSettings& settings);
    irr::scene::ISceneNode* CreateLightning(irr::scene::ISceneNode* parent, const Laser& laser, bool halfway,
                                            bool shader, float duration);
    irr::scene::ISceneNode* CreateMuzzle(irr::scene::ISceneNode* parent, const Laser& laser, int32_t texture,
                                         bool shader, float duration, bool aim, bool twist, float sizeScale);

    uint8_t widthSixteenths = 16;
    // widthSixteenths / 16, set by the reader.
    double width = 1.0;
    uint32_t duration = 1000;
    uint32_t colour1 = 0x0000FFFF;
    uint32_t colour2 = 0xFFFFFFFF;
    int8_t laserKind = 0;
};

class PlasmaVisage : public ModVisage
{
public:
    // The second emitter set and the further values: read, kept and written again.
    struct EmitterSet
    {
        double rate = 75.0;
        double spread = 7.0;
        double life = 25.0;
        double speed = -3.0;
        double startSize = 20.0;
        uint32_t colour1 = 0xFFBE00FF;
        uint32_t colour2 = 0x000F0FFF;
        double relativeVelocity = 1.0;
    };

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 13; }
    // The main node of the kind (glow, fire mesh or physical sphere), a short light and the particles.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
    // The glow's parent node "PlasmaNode" with the billboard of the object's size times the scale.
    irr::scene::ISceneNode* CreateGlow(SpaceObject& sob, const char* texture, int32_t pass, float scale);
    irr::scene::ISceneNode* CreatePhysicalSphere(SpaceObject& sob);
    irr::scene::ISceneNode* CreateMeshNode(SpaceObject& sob, const char* texture, const char* model);
    // The particle parameters of the plasma kind from this visage's emitter values, bounded.
    PlasmaParticleParameters ParticleParameters(int32_t sprite, float detail) const;

    std::string effectName1;
    std::string effectName2;
    std::string effectName3;
    double emissionRate = 75.0;
    double originSpread = 7.0;
    int32_t emissionAngle = 360;
    double particleLife = 25.0;
    double particleSpeed = -3.0;
    double startSize = 20.0;
    double endSize = 0.0;
    uint32_t particleColour1 = 0xFFBE00FF;
    uint32_t particleColour2 = 0x000F0FFF;
    double relativeVelocity = 1.0;
    double trailPercent = 0.0;
    EmitterSet secondEmitterSet;
    double furtherReal1 = 0.0;
    double furtherReal2 = 1.0;
    uint8_t furtherByte = 1;
    // The low nibble of the kind byte (also the index), and its high nibble kept in place.
    uint8_t plasmaKind = 0;
    uint8_t plasmaVariant = 0;
};
