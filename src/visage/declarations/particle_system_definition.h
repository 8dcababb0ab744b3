// A named particle system of the data folder's game_data/particles.xml: emitter settings with single
// inheritance ("inherit" names the parent) and the DEFAULT system as the fallback for settings a system
// without a parent leaves out. Inheritance is resolved while reading, so parents and DEFAULT stand in the
// file before the systems that use them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TiXmlElement;

class ParticleSystemDefinition
{
public:
    enum Behaviour : int32_t
    {
        BURST = 0,
        SPIRAL = 1,
    };

    // The system's element in its loaded document, for the inheritance look-ups of later systems.
    const TiXmlElement* source = nullptr;
    std::string name;
    Behaviour behavior = BURST;
    bool local = false;
    bool scaleSize = false;
    bool scaleEmission = false;
    bool blending_add = false;
    std::string atlasTexture;
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    int32_t atlasIndex = 0;
    float max_quantity = 0.0f;
    float tank = 0.0f;
    float tank_reset = 0.0f;
    float emission_rate = 0.0f;
    float emission_distance = 0.0f;
    float lifespan_min = 0.0f;
    float lifespan_max = 0.0f;
    float rotationspeed_min = 0.0f;
    float rotationspeed_max = 0.0f;
    float inheritvelocity_min = 0.0f;
    float inheritvelocity_max = 0.0f;
    float random_angle = 0.0f;
    float random_angle_range = 0.0f;
    float random_speed_min = 0.0f;
    float random_speed_max = 0.0f;
    float sob_speed_min = 0.0f;
    float sob_speed_max = 0.0f;
    float initial_angle_min = 0.0f;
    float initial_angle_max = 0.0f;
    float start_size_min = 0.0f;
    float start_size_max = 0.0f;
    float end_size_min = 0.0f;
    float end_size_max = 0.0f;
    // BURST: origin_spread_min, origin_spread_max. SPIRAL: arms, arm_emission_velocity,
    // arm_rotation_speed, arm_emission_distance.
    float behaviourSettings[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // 0xAARRGGBB.
    std::vector<uint32_t> colors;
};

// What reading a system needs of the definitions read before it: the look-up by name and the modal box
// (caption, text) that reports a setting nobody supplies.
struct ParticleSystemRegistry
{
    std::function<const ParticleSystemDefinition*(const std::string& name)> find;
    std::function<void(const std::string& caption, const std::string& text)> showBox;
};

// The value text of a setting: the system's own child key (or child key of its child holder), else the
// parent's value followed up the chain, else DEFAULT's own child. A setting nobody supplies shows the
// "Particle System loader" box and gives an empty text.
std::string ResolveParticleSystemInheritance(const TiXmlElement& system,
                                             const ParticleSystemRegistry& registry, const std::string& key,
                                             const std::string& holder);

// Reads one system. A number that does not convert throws std::invalid_argument ("invalid stoi argument",
// "invalid stof argument") or std::out_of_range ("stoi argument out of range", "stof argument out of
// range"); the file's reading ends there.
ParticleSystemDefinition ParseParticleSystemDefinition(const TiXmlElement& system,
                                                       const ParticleSystemRegistry& registry);
