// The look of ships, planets, stations, drones, suns and wormholes, as the data folder's game_data files
// declare it: the server sends only an index (or a name), and the builders look the declaration up here.
// Each declaration is read from its file entry E (its "default" child D holds most fields) and never
// fails: a field whose element is absent keeps its default. Field names are the files' names.
#pragma once

#include <SColor.h>
#include <vector3d.h>

#include <cstdint>
#include <string>
#include <vector>

class SpaceObject;
class TiXmlElement;

// One hull of a ship: the default set, or the combat or travel variant.
struct ShipModelSet
{
    std::string model;
    std::string texture;
    std::string speculartexture;
    std::string anim;
};

class ShipDeclaration
{
public:
    explicit ShipDeclaration(const TiXmlElement& entry);

    // The hull's texture and glow map as the object's skin rewrites them, and the skin's tint texture of
    // a number (empty for a skin without tints). No object, or one without a skin: the declaration's own
    // (the texture for a tint).
    std::string TextureFor(const SpaceObject* sob) const;
    std::string GlowMapFor(const SpaceObject* sob) const;
    std::string TintTextureFor(const SpaceObject* sob, int32_t number) const;

    ShipModelSet hull;
    std::string glowmap;
    ShipModelSet combat;
    ShipModelSet travel;
    irr::core::vector3df centeroffset;
    irr::core::vector3df rotationoffset;
    irr::video::SColor specularcolor{0x44444444};
    float shininess = 32.0f;
    float startframe = 0.0f;
    // Negative: the mesh's last frame.
    float endframe = -1.0f;
    float animationspeed = 100.0f;
    int32_t constantanim = 0;
    std::vector<irr::core::vector3df> enginemounts;
    // Two parallel lists: the material number and the environment map of each buffer.
    std::vector<uint32_t> environmentBufferIndices;
    std::vector<std::string> environmentBufferTextures;
    // -1: none.
    int32_t causticseffect = -1;
};

class PlanetDeclaration
{
public:
    // dataRoot: the folder (ending in '/') whose "Textures/Planets/" is searched for the planet's own
    // texture when the entry names none.
    PlanetDeclaration(const TiXmlElement& entry, int32_t index, const std::string& dataRoot);

    std::string model = "Models/Misc/sphere528.obj";
    // A file name in "Textures/Planets/".
    std::string texture;
    std::string glowmap;
    std::string atmosphere;
    std::string specular;
    std::string bump;
    irr::video::SColor rimcolor{0xFF80CCFF};
    irr::core::vector3df rotationoffset;
};

// A drone, AI station or player base: the model is the animated one when the entry names it.
struct DroneModelSet
{
    std::string model;
    std::string texture;
    std::string glow_texture;
};

class DroneDeclaration
{
public:
    explicit DroneDeclaration(const TiXmlElement& entry);

    DroneModelSet hull;
    DroneModelSet combat;
    DroneModelSet travel;
    irr::core::vector3df centeroffset;
    irr::core::vector3df rotationoffset;
    irr::core::vector3df scale{1.0f, 1.0f, 1.0f};
    irr::video::SColor specularcolor{0x11111111};
    float shininess = 32.0f;
    float startframe = 0.0f;
    float endframe = -1.0f;
};

class SunDeclaration
{
public:
    explicit SunDeclaration(const TiXmlElement& entry);

    // File names in "Textures/Suns/".
    std::string texture = "sun1.jpg";
    std::string coronatexture = "corona0.png";
    irr::video::SColor color1{0};
    irr::video::SColor color2{0};
    // Colour 1 when the entry gives none.
    irr::video::SColor lightcolor{0};
    irr::video::SColor coronacolor{0};
    float radiusmultiplier = 1.0f;
    float coronaradius = 2.0f;
    // 0 particle sun, 1 textured sphere, 2 dark sun.
    int32_t type = 0;
    bool corona = true;
    bool light = true;
};

class WormholeDeclaration
{
public:
    explicit WormholeDeclaration(const TiXmlElement& entry);

    // A file name in "Textures/Wormholes/".
    std::string texture;
    irr::video::SColor color{0};
    int32_t orientation = 0;
};
