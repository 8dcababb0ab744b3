// The small visage kinds of effects and named looks: a short record after the base fields, or none.
#pragma once

#include "visage/visage.h"

#include <string>

// A look chosen by name through the named builders.
class NamedVisage : public Visage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 7; }
    // Built by the process-wide named factory; no graph without one.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    std::string name;
    int32_t namedValue = 0;
};

// An effect described by the declaration text, placed at a small offset.
class ParticleVisage : public Visage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 14; }
    // The effect of the declaration text for the object, its node moved to (offsetX, offsetY, 0); no graph
    // without an object or an effect.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    int8_t offsetX = 0;
    int8_t offsetY = 0;
};

// Only carries data; the client reads and writes it.
class BannerVisage : public Visage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 16; }

    int32_t bannerValue = 65535;
    int16_t bannerShort = 18;
    std::string bannerText;
    int16_t bannerBox[4] = {0, 0, 80, 200};
};

class ExplosionVisage : public Visage
{
public:
    int32_t VisageType() const override { return 8; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

// An explosion billboard of the object, glowing in the bright pass above HIGH. Built only above the minimum
// level (an equal level builds nothing).
class SparklerVisage : public Visage
{
public:
    int32_t VisageType() const override { return 9; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

// Rings of yellow-to-orange particles that drift with the object.
class RadiationFlowerVisage : public Visage
{
public:
    int32_t VisageType() const override { return 19; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

// The effects' level-up node of an effect object.
class LevelUpVisage : public Visage
{
public:
    int32_t VisageType() const override { return 38; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

// The effects' warp trail of a destination effect, which also bends the picture at VERY_HIGH.
class WarpTrailVisage : public Visage
{
public:
    int32_t VisageType() const override { return 39; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

class InkBombVisage : public Visage
{
public:
    void Serialize(BufOut& out) const override;
    // The colour is optional: a record without it reads as colour 0.
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 20; }
    // A sprite of the colour that grows in, and rings of particles bursting from it.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    uint32_t inkColour = 0;
};

class EnvelopmentVisage : public Visage
{
public:
    // What a record that stops before its two colours gets.
    static constexpr uint32_t kFallbackFirstColour = 0xFFBFECF5;
    static constexpr uint32_t kFallbackSecondColour = 0xFF000000;

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 21; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    uint32_t firstColour = 0;
    uint32_t secondColour = 0;
};

class WeaponSafetyVisage : public Visage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 40; }
    // The effects' weapon-safety node of an effect object (it reads safetyOn from the object's visage).
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    // 0 draws the halo red, any other value green.
    uint8_t safetyOn = 0;
};
