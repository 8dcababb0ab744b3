/*
 * Reads the XML entries of ships, planets, drones, suns and wormholes into plain value objects.
 * Each constructor takes the entry's "default" child once and reads the fields from it, mostly
 * passing a field's present value as the fallback, so the initialisers in the class are the
 * defaults. Combat and travel sets come from sibling children of the entry and are not filled from
 * the default set. The ship's texture methods run later, per object, and let the object's skin
 * change a copy of the declared name.
 */
#include "visage/declarations/object_declarations.h"

#include "model/objects/space_object.h"
#include "visage/declarations/declaration_text.h"
#include "visage/visage_skin.h"

#include <tinyxml.h>

#include <filesystem>
#include <system_error>

using decltext::Child;
using decltext::ElementText;
using decltext::FloatOr;
using decltext::IntOr;
using decltext::TextOr;

namespace
{

// The attribute names through which the declarations read their vectors.
constexpr const char* kShipVectorName = "Vector3dAtt";
constexpr const char* kSunVectorName = "VectorAtt";

void ReadShipModelSet(const TiXmlElement* from, ShipModelSet& set)
{
    set.model = ElementText(Child(from, "model"));
    set.texture = ElementText(Child(from, "texture"));
    set.speculartexture = ElementText(Child(from, "speculartexture"));
    set.anim = ElementText(Child(from, "anim"));
}

// The animated mesh takes the place of the plain one, as a drone has no separate field for it. The
// test is on the element, not its text: with both "model" and "anim" present the anim name is
// stored, and an empty "anim" still wins.
void ReadDroneModelSet(const TiXmlElement* from, DroneModelSet& set)
{
    const TiXmlElement* anim = Child(from, "anim");
    set.model = ElementText(anim != nullptr ? anim : Child(from, "model"));
    set.texture = ElementText(Child(from, "texture"));
    set.glow_texture = ElementText(Child(from, "glow_texture"));
}

// "mount0", "mount1" ... in order up to the first number that is missing.
std::vector<irr::core::vector3df> ReadEngineMounts(const TiXmlElement& mounts,
                                                   decltext::VectorReader& vectors)
{
    // A gap ends the list: with mount0, mount1 and mount3 in the file, two mounts are returned and
    // mount3 is not read. The position in the list therefore equals the number in the tag.
    std::vector<irr::core::vector3df> list;
    for (int number = 0;; ++number)
    {
        const std::string name = "mount" + std::to_string(number);
        const TiXmlElement* mount = mounts.FirstChildElement(name.c_str());
        if (mount == nullptr)
            return list;
        list.push_back(vectors.Vector(ElementText(mount)));
    }
}

// The overload with an error code does not throw for a missing folder or a refused access; both
// simply count as "no such file", and the caller goes on to its next candidate.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

namespace
{
// Folds "no object" and "object without a skin" into one null, so that the three methods below
// need a single test.
const VisageSkin* SkinOf(const SpaceObject* sob)
{
    return sob != nullptr ? sob->GetVisageSkin() : nullptr;
}
} // namespace

// The skin rewrites a local copy, so the declaration stays unchanged for the next object that uses
// it.
std::string ShipDeclaration::TextureFor(const SpaceObject* sob) const
{
    std::string name = hull.texture;
    if (const VisageSkin* skin = SkinOf(sob))
        skin->RewriteTexture(name);
    return name;
}

std::string ShipDeclaration::GlowMapFor(const SpaceObject* sob) const
{
    std::string name = glowmap;
    if (const VisageSkin* skin = SkinOf(sob))
        skin->RewriteGlowTexture(name);
    return name;
}

// Unlike the two methods above, a skin's answer is final here: if it has no tint for the number,
// the hull texture is not put in its place.
std::string ShipDeclaration::TintTextureFor(const SpaceObject* sob, int32_t number) const
{
    const VisageSkin* skin = SkinOf(sob);
    return skin != nullptr ? skin->TintTexture(number) : hull.texture;
}

ShipDeclaration::ShipDeclaration(const TiXmlElement& entry)
{
    decltext::VectorReader vectors(kShipVectorName);
    const TiXmlElement* d = Child(&entry, "default");
    ReadShipModelSet(d, hull);
    glowmap = ElementText(Child(d, "glowmap"));
    ReadShipModelSet(Child(&entry, "combat"), combat);
    ReadShipModelSet(Child(&entry, "travel"), travel);
    // The second argument is the field itself, which already holds its initial value when the
    // constructor body runs. A new field needs its default in the class, or the fallback here is
    // an unset value.
    centeroffset = vectors.Vector(Child(d, "centeroffset"), centeroffset);
    rotationoffset = vectors.Vector(Child(d, "rotationoffset"), rotationoffset);
    specularcolor = vectors.Colour(Child(d, "specularcolor"), false, specularcolor);
    shininess = FloatOr(Child(d, "shininess"), shininess);
    startframe = FloatOr(Child(d, "startframe"), startframe);
    endframe = FloatOr(Child(d, "endframe"), endframe);
    animationspeed = FloatOr(Child(d, "animationspeed"), animationspeed);
    constantanim = IntOr(Child(d, "constantanim"), constantanim);

    // The single default mount applies only when the "enginemounts" element is absent. An element
    // that is there but has no "mount0" gives a ship without mounts.
    if (const TiXmlElement* mounts = Child(d, "enginemounts"))
        enginemounts = ReadEngineMounts(*mounts, vectors);
    else
        enginemounts = {irr::core::vector3df(0.0f, 5.0f, -20.0f)};

    // Only elements are buffers: a comment between them must not add one.
    if (const TiXmlElement* buffers = Child(d, "environmentbuffers"))
    {
        for (const TiXmlElement* buffer = buffers->FirstChildElement(); buffer != nullptr;
             buffer = buffer->NextSiblingElement())
        {
            // Both lists grow in the same pass, even when a child is missing, so entry i of one
            // belongs to entry i of the other. A buffer without children becomes material 0 with
            // "e2.jpg".
            environmentBufferIndices.push_back(static_cast<uint32_t>(IntOr(Child(buffer, "index"), 0)));
            environmentBufferTextures.push_back(TextOr(Child(buffer, "texture"), "e2.jpg"));
        }
    }
    causticseffect = IntOr(Child(d, "causticseffect"), causticseffect);
}

PlanetDeclaration::PlanetDeclaration(const TiXmlElement& entry, int32_t index, const std::string& dataRoot)
{
    decltext::VectorReader vectors(kShipVectorName);
    const TiXmlElement* d = Child(&entry, "default");
    model = TextOr(Child(d, "model"), model);
    // A "texture" element settles the matter even when it is empty; the disk is searched only when
    // the element is absent.
    if (const TiXmlElement* named = Child(d, "texture"))
    {
        texture = ElementText(named);
    }
    else
    {
        // For index 12 the search tries planet12.png, then planet12.jpg, and then settles for
        // planet0.png without checking that it exists. Only the bare file name is stored, because
        // the planet's builder puts "Textures/Planets/" before it.
        const std::string own = "planet" + std::to_string(index);
        const std::string folder = dataRoot + "Textures/Planets/";
        if (FileExists(folder + own + ".png"))
            texture = own + ".png";
        else if (FileExists(folder + own + ".jpg"))
            texture = own + ".jpg";
        else
            texture = "planet0.png";
    }
    glowmap = ElementText(Child(d, "glowmap"));
    atmosphere = ElementText(Child(d, "atmosphere"));
    specular = ElementText(Child(d, "specular"));
    bump = ElementText(Child(d, "bump"));
    rimcolor = vectors.Colour(Child(d, "rimcolor"), true, rimcolor);
    rotationoffset = vectors.Vector(Child(d, "rotationoffset"), rotationoffset);
}

DroneDeclaration::DroneDeclaration(const TiXmlElement& entry)
{
    decltext::VectorReader vectors(kShipVectorName);
    const TiXmlElement* d = Child(&entry, "default");
    ReadDroneModelSet(d, hull);
    ReadDroneModelSet(Child(&entry, "combat"), combat);
    ReadDroneModelSet(Child(&entry, "travel"), travel);
    centeroffset = vectors.Vector(Child(d, "centeroffset"), centeroffset);
    rotationoffset = vectors.Vector(Child(d, "rotationoffset"), rotationoffset);
    // The fallback is 1 on each axis, so an entry without a scale keeps the mesh at its own size.
    scale = vectors.Vector(Child(d, "scale"), scale);
    specularcolor = vectors.Colour(Child(d, "specularcolor"), false, specularcolor);
    shininess = FloatOr(Child(d, "shininess"), shininess);
    startframe = FloatOr(Child(d, "startframe"), startframe);
    endframe = FloatOr(Child(d, "endframe"), endframe);
}

SunDeclaration::SunDeclaration(const TiXmlElement& entry)
{
    decltext::VectorReader vectors(kSunVectorName);
    const TiXmlElement* d = Child(&entry, "default");
    texture = TextOr(Child(d, "texture"), texture);
    coronatexture = TextOr(Child(d, "coronatexture"), coronatexture);
    color1 = vectors.Colour(Child(d, "color1"), true, color1);
    color2 = vectors.Colour(Child(d, "color2"), true, color2);
    // These two fall back to color1 as read above, not to their own initial value, so color1 must
    // be read first. An entry that gives only color1 has its light and corona in that colour too.
    lightcolor = vectors.Colour(Child(d, "lightcolor"), true, color1);
    coronacolor = vectors.Colour(Child(d, "coronacolor"), true, color1);
    radiusmultiplier = FloatOr(Child(d, "radiusmultiplier"), radiusmultiplier);
    coronaradius = FloatOr(Child(d, "coronaradius"), coronaradius);
    type = IntOr(Child(d, "type"), type);
}

WormholeDeclaration::WormholeDeclaration(const TiXmlElement& entry)
{
    decltext::VectorReader vectors(kSunVectorName);
    const TiXmlElement* d = Child(&entry, "default");
    // There is no default picture here: without the element the name stays empty.
    texture = ElementText(Child(d, "texture"));
    color = vectors.Colour(Child(d, "color"), true, color);
    orientation = IntOr(Child(d, "orientation"), orientation);
}
