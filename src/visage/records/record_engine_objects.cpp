// The engine objects the records describe: the nodes whose creation belongs to the record (light, particle
// system, skybox, billboard text), the animators a visage asks for on its node, and the emitters and
// affectors of a particle system. Engine builds only; the fuzz build links the records without these.
#include "visage/records/animator_records.h"
#include "visage/records/particle_records.h"
#include "visage/records/scene_node_params.h"

#include <irrlicht.h>

#include <glog/logging.h>

#include <string>

using irr::core::vector3df;
using irr::scene::IParticleEmitter;
using irr::scene::IParticleSystemSceneNode;
using irr::scene::ISceneManager;
using irr::scene::ISceneNodeAnimator;

namespace
{

// Appears in the text thrown by CouldNotCreate.
constexpr const char* kSourceName = "sobs/visage/irrscenenodeparams";
constexpr const char* kSkyboxFolder = "Textures/Skyboxes/";
constexpr const char* kTextureFolder = "Textures/";
// Start sizes are not on the wire: every emitter made from a record starts its particles at this size.
const irr::core::dimension2df kStartSize(5.0f, 5.0f);

// Records keep coordinates as doubles while the engine works in floats, so digits beyond a float's
// precision, about seven, are lost here.
vector3df ToEngineVector(const Vector3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Unpacks a 32-bit alpha, red, green, blue value into channels from 0 to 1: 0xFF804000 gives alpha
// 1, red 128/255 or about 0.5, green 64/255 or about 0.25, and blue 0.
irr::video::SColorf FloatColour(uint32_t argb)
{
    return irr::video::SColorf(irr::video::SColor(argb));
}

// Throws a std::string, which a handler for std::exception does not catch. Since it never returns,
// callers may use the node right after their null test.
[[noreturn]] void CouldNotCreate(const char* what)
{
    throw std::string("Could not create ") + what + " in " + kSourceName;
}

// The emitter's common arguments after its shape, in the engine's order: particles per second, start
// colours, lifetimes, the largest angle and the start sizes.
template <typename Create>
IParticleEmitter* WithCommonArguments(const IrrParticleEmitter& record, Create create)
{
    // The unsigned casts rely on ReadCommon having raised rates and lifetimes to zero or more: a
    // rate of -1 would become 4294967295. The angle stays signed. All nine values reach the
    // callback by position, so their order must match the engine's parameters.
    return create(static_cast<irr::u32>(record.minParticlesPerSecond),
                  static_cast<irr::u32>(record.maxParticlesPerSecond),
                  irr::video::SColor(record.minStartColour), irr::video::SColor(record.maxStartColour),
                  static_cast<irr::u32>(record.minLifetime), static_cast<irr::u32>(record.maxLifetime),
                  static_cast<irr::s32>(record.maxAngle), kStartSize, kStartSize);
}

// The mesh emitters' arguments after their source mesh: how particles leave the mesh, then the common ones.
template <typename Create>
IParticleEmitter* WithMeshArguments(const IrrMeshEmitterBase& record, Create create)
{
    // Wraps the caller's callback in another one: the inner call supplies the nine common values,
    // and this layer puts five mesh values in front of them. The caller adds only its source and
    // passes on all fourteen.
    return WithCommonArguments(record,
                               [&](auto... common)
                               {
                                   // The direction comes second here, between the normal switch
                                   // and its modifier, whereas the shape emitters pass it last
                                   // before the common values.
                                   return create(record.useNormalDirection != 0, ToEngineVector(record.direction),
                                                 static_cast<float>(record.normalDirectionModifier),
                                                 static_cast<irr::s32>(record.meshBufferNumber),
                                                 record.everyMeshVertex != 0, common...);
                               });
}

// The mesh a mesh emitter's source names, when the source is of the class the emitter needs, the mesh loads
// and its frame 0 has the buffer the emitter asks for: the engine's mesh emitters index that buffer without
// a check and pick a random one modulo the buffer count.
template <typename Source>
irr::scene::IAnimatedMesh* LoadSourceMesh(const IrrMeshEmitterBase& emitter, IParticleSystemSceneNode* node)
{
    // The cast gives null both for an empty holder and for a record of another class, so one test
    // on params covers both.
    const auto* params = dynamic_cast<const Source*>(emitter.source.Get());
    ISceneManager* scene = node->getSceneManager();
    irr::scene::IAnimatedMesh* mesh =
        params != nullptr && scene != nullptr ? scene->getMesh(params->meshFile.c_str()) : nullptr;
    // Frame 0 at detail level 255, the engine's default.
    const irr::scene::IMesh* frame = mesh != nullptr ? mesh->getMesh(0, 255) : nullptr;
    // Reached with null when the source is absent or of the wrong class, when there is no scene
    // manager, when the mesh does not load or when it has no frame 0. Past this point params is
    // known to be non-null, which the warning below depends on.
    if (frame == nullptr)
        return nullptr;
    const irr::u32 count = frame->getMeshBufferCount();
    const int16_t number = emitter.meshBufferNumber;
    // A negative number asks for a random buffer, so it needs only that one exists. With two
    // buffers, -1, 0 and 1 pass and 2 is refused; with none, every number is refused. The sign is
    // tested before the cast because a negative number would become a huge unsigned one.
    if (count > 0 && (number < 0 || static_cast<irr::u32>(number) < count))
        return mesh;
    LOG(WARNING) << "Particle emitter: the mesh \"" << params->meshFile << "\" has no buffer " << number
                 << " (it has " << count << ")";
    return nullptr;
}

// The engine knows three light types; a number from the wire outside them makes a point light.
irr::video::E_LIGHT_TYPE EngineLightType(int16_t number)
{
    // The engine's count of light types is 3, so 0 to 2 pass through, while -1 or 3 ends as a
    // point light with a warning.
    if (number >= 0 && number < irr::video::ELT_COUNT)
        return static_cast<irr::video::E_LIGHT_TYPE>(number);
    LOG(WARNING) << "Light type " << number << " is unknown: a point light is made";
    return irr::video::ELT_POINT;
}

} // namespace

// Answers null without a scene manager but throws when the engine makes no node. The scene keeps
// the node, so the caller gets a pointer without a reference to drop.
irr::scene::ILightSceneNode* IrrLightSceneNodeParams::CreateNode(ISceneManager* scene) const
{
    if (scene == nullptr)
        return nullptr;
    irr::scene::ILightSceneNode* node = scene->addLightSceneNode(
        nullptr, ToEngineVector(position), FloatColour(diffuseColour), static_cast<float>(radius), -1);
    if (node == nullptr)
        CouldNotCreate("node");
    // Starts from the engine's defaults; settings the record does not fill, such as the spot cone
    // and falloff, keep them.
    irr::video::SLight light;
    light.AmbientColor = FloatColour(ambientColour);
    light.DiffuseColor = FloatColour(diffuseColour);
    light.SpecularColor = FloatColour(specularColour);
    light.Attenuation = ToEngineVector(attenuation);
    light.Position = ToEngineVector(position);
    light.Radius = static_cast<float>(radius);
    light.Type = EngineLightType(lightType);
    light.CastShadows = castShadows != 0;
    // Replaces the node's light data as a whole, which is why position, diffuse colour and radius
    // are filled in again although the node was created with them.
    node->setLightData(light);
    return node;
}

// Builds in a fixed order: the node first, since it is the factory for its emitter and affectors,
// then its settings, the emitter and the affectors. An emitter or affector that cannot be made is
// left out and the node is still returned.
IParticleSystemSceneNode* IrrParticleSceneNodeParams::CreateNode(ISceneManager* scene) const
{
    if (scene == nullptr)
        return nullptr;
    IParticleSystemSceneNode* node = scene->addParticleSystemSceneNode(
        withDefaultEmitter != 0, nullptr, -1, ToEngineVector(position), ToEngineVector(rotation), ToEngineVector(scale));
    if (node == nullptr)
        return nullptr;
    // Reaches only the emitter the node has now (the default one or none).
    node->setParticleSize(
        irr::core::dimension2df(static_cast<float>(particleWidth), static_cast<float>(particleHeight)));
    node->setParticlesAreGlobal(particlesGlobal != 0);
    // An empty holder, or an emitter that could not be made, leaves the node with its default
    // emitter or with none, as withDefaultEmitter chose.
    if (emitter.Get() != nullptr)
        if (IParticleEmitter* made = emitter.Get()->CreateEmitter(node))
        {
            // The node takes its own reference and lets go of any default emitter; the drop after
            // it gives up the reference from creation, so the emitter then lives as long as the
            // node keeps it.
            node->setEmitter(made);
            made->drop();
        }
    for (const IrrParticleAffectorDisposer& holder : affectors)
        if (holder.Get() != nullptr)
            if (irr::scene::IParticleAffector* made = holder.Get()->CreateAffector(node))
            {
                // Same ownership as the emitter: the node holds its reference and ours is dropped.
                node->addAffector(made);
                made->drop();
            }
    return node;
}

irr::scene::ISceneNode* IrrSkyboxSceneNodeParams::CreateNode(ISceneManager* scene,
                                                             irr::video::IVideoDriver* driver) const
{
    if (scene == nullptr)
        return nullptr;
    // All six start as null and stay so without a driver; the sky box is still requested.
    irr::video::ITexture* textures[6] = {};
    for (int i = 0; i < 6; ++i)
        if (driver != nullptr)
            textures[i] = driver->getTexture((kSkyboxFolder + faces[i]).c_str());
    // The engine takes the sides as top, bottom, left, right, front and back, so faces must be
    // stored in that order.
    irr::scene::ISceneNode* node = scene->addSkyBoxSceneNode(
        textures[0], textures[1], textures[2], textures[3], textures[4], textures[5], nullptr, -1);
    if (node == nullptr)
        CouldNotCreate("node");
    return node;
}

// Makes one wide character of each byte, so the length is unchanged and no multi-byte encoding is
// decoded.
std::wstring WidenTextBytes(const std::string& text)
{
    std::wstring wide;
    // The step through unsigned char keeps bytes above 127 positive: 0xE9 becomes character 233,
    // where a signed char would be extended to a negative value first.
    for (const char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

irr::scene::IBillboardTextSceneNode*
IrrBillboardTextSceneNodeParams::CreateNode(ISceneManager* scene, irr::gui::IGUIFont* font,
                                            const irr::core::dimension2df& size) const
{
    if (scene == nullptr)
        return nullptr;
    // Held in a local so that the pointer from c_str stays valid throughout the engine call.
    const std::wstring wide = WidenTextBytes(text);
    irr::scene::IBillboardTextSceneNode* node =
        scene->addBillboardTextSceneNode(font, wide.c_str(), nullptr, size, ToEngineVector(position), -1,
                                         irr::video::SColor(topColour), irr::video::SColor(bottomColour));
    if (node == nullptr)
        CouldNotCreate("billboardtext");
    // The creating call takes only the top and bottom colours, so the text colour needs a call of
    // its own.
    node->setTextColor(irr::video::SColor(textColour));
    return node;
}

IParticleEmitter* IrrPointEmitter::CreateEmitter(IParticleSystemSceneNode* node) const
{
    return WithCommonArguments(*this, [&](auto... common)
                               { return node->createPointEmitter(ToEngineVector(direction), common...); });
}

IParticleEmitter* IrrBoxEmitter::CreateEmitter(IParticleSystemSceneNode* node) const
{
    // The engine's box takes the two corners as minimum and maximum without sorting them.
    const irr::core::aabbox3df box(ToEngineVector(boxMin), ToEngineVector(boxMax));
    return WithCommonArguments(*this, [&](auto... common)
                               { return node->createBoxEmitter(box, ToEngineVector(direction), common...); });
}

IParticleEmitter* IrrCylinderEmitter::CreateEmitter(IParticleSystemSceneNode* node) const
{
    return WithCommonArguments(*this,
                               [&](auto... common)
                               {
                                   // The engine wants the radius before the normal, while the
                                   // record's wire order is centre, normal, radius, length.
                                   // Several of these arguments share a type, so a swap would
                                   // still compile.
                                   return node->createCylinderEmitter(
                                       ToEngineVector(center), static_cast<float>(radius), ToEngineVector(normal),
                                       static_cast<float>(length), outlineOnly != 0, ToEngineVector(direction),
                                       common...);
                               });
}

IParticleEmitter* IrrRingEmitter::CreateEmitter(IParticleSystemSceneNode* node) const
{
    return WithCommonArguments(*this,
                               [&](auto... common)
                               {
                                   // Radius and thickness are both floats, so only their order
                                   // tells them apart.
                                   return node->createRingEmitter(
                                       ToEngineVector(center), static_cast<float>(radius),
                                       static_cast<float>(ringThickness), ToEngineVector(direction), common...);
                               });
}

IParticleEmitter* IrrSphereEmitter::CreateEmitter(IParticleSystemSceneNode* node) const
{
    return WithCommonArguments(*this,
                               [&](auto... common)
                               {
                                   return node->createSphereEmitter(ToEngineVector(center),
                                                                    static_cast<float>(radius),
                                                                    ToEngineVector(direction), common...);
                               });
}

// Makes two objects, a hidden mesh node and the emitter that reads from it, and leaves neither
// behind on failure.
IParticleEmitter* IrrAnimatedMeshEmitter::CreateEmitter(IParticleSystemSceneNode* node) const
{
    // A mesh comes back only when the node has a scene manager, so the call through
    // getSceneManager further down needs no test of its own.
    irr::scene::IAnimatedMesh* mesh = LoadSourceMesh<IrrAniMeshSceneNodeParams>(*this, node);
    if (mesh == nullptr)
        return nullptr;
    // The emitter does not hold its source node: as a child of the particle node that owns the emitter it
    // goes with that node instead of staying in the scene.
    irr::scene::IAnimatedMeshSceneNode* emitting =
        node->getSceneManager()->addAnimatedMeshSceneNode(mesh, node, -1);
    if (emitting == nullptr)
        return nullptr;
    // The node serves only as a source of vertices and must not be drawn itself.
    emitting->setVisible(false);
    IParticleEmitter* made = WithMeshArguments(
        *this, [&](auto... rest) { return node->createAnimatedMeshSceneNodeEmitter(emitting, rest...); });
    // Without an emitter nothing uses the helper node, yet as a child it would stay for as long as
    // the particle node does.
    if (made == nullptr)
        emitting->remove();
    return made;
}

IParticleEmitter* IrrMeshEmitter::CreateEmitter(IParticleSystemSceneNode* node) const
{
    irr::scene::IAnimatedMesh* mesh = LoadSourceMesh<IrrMeshSceneNodeParams>(*this, node);
    if (mesh == nullptr)
        return nullptr;
    // Asks for the same frame and detail level that LoadSourceMesh examined, so its buffer check
    // holds for the mesh the emitter gets.
    return WithMeshArguments(*this, [&](auto... rest)
                             { return node->createMeshEmitter(mesh->getMesh(0, 255), rest...); });
}

// Any non-zero byte counts as true. With attract at zero the particles are pushed away from the
// point, and the last three switches choose the axes on which the force acts.
irr::scene::IParticleAffector* IrrAttractAffector::CreateAffector(IParticleSystemSceneNode* node) const
{
    return node->createAttractionAffector(ToEngineVector(point), static_cast<float>(speed), attract != 0,
                                          affectX != 0, affectY != 0, affectZ != 0);
}

// The fade towards the target colour fills the last fadeOutTime milliseconds of a particle's life.
irr::scene::IParticleAffector* IrrFadeOutAffector::CreateAffector(IParticleSystemSceneNode* node) const
{
    return node->createFadeOutParticleAffector(irr::video::SColor(targetColour), fadeOutTime);
}

// A particle's starting motion gives way to the gravity vector over timeForceLost milliseconds.
irr::scene::IParticleAffector* IrrGravityAffector::CreateAffector(IParticleSystemSceneNode* node) const
{
    return node->createGravityAffector(ToEngineVector(gravity), timeForceLost);
}

// The speed is in degrees per second for each axis, turning about the pivot point.
irr::scene::IParticleAffector* IrrRotateAffector::CreateAffector(IParticleSystemSceneNode* node) const
{
    return node->createRotationAffector(ToEngineVector(speed), ToEngineVector(pivotPoint));
}

// Needs a valid scene manager, as do the other CreateAnimator methods: unlike the CreateNode
// methods they do not test for null. The two closing zeros start the node at the beginning of the
// circle and give no second radius, so the path is a circle and not an ellipse.
ISceneNodeAnimator* IrrFlyCircleAnimator::CreateAnimator(ISceneManager* scene) const
{
    return scene->createFlyCircleAnimator(ToEngineVector(center), static_cast<float>(radius),
                                          static_cast<float>(speed), ToEngineVector(direction), 0.0f, 0.0f);
}

ISceneNodeAnimator* IrrFlyStraightAnimator::CreateAnimator(ISceneManager* scene) const
{
    // The engine divides the way by its time: a way of no time would put the node at no number.
    const auto time = static_cast<irr::u32>(timeForWay > 0 ? timeForWay : 1);
    // The closing false turns off flying back and forth: with loop set the node starts again from
    // the start point, otherwise it stops at the end.
    return scene->createFlyStraightAnimator(ToEngineVector(start), ToEngineVector(end), time, loop != 0, false);
}

ISceneNodeAnimator* IrrFollowSplineAnimator::CreateAnimator(ISceneManager* scene) const
{
    irr::core::array<vector3df> engine;
    for (const Vector3d& point : points)
        engine.push_back(ToEngineVector(point));
    // The record has no switches for repetition, so they are fixed here: the node goes round the
    // points endlessly and does not reverse.
    return scene->createFollowSplineAnimator(startTime, engine, static_cast<float>(speed),
                                             static_cast<float>(tightness), true, false);
}

ISceneNodeAnimator* IrrRotationAnimator::CreateAnimator(ISceneManager* scene) const
{
    // The engine reads the speed as degrees per 10 milliseconds, so 0.36 on one axis makes a full
    // turn in 10 seconds.
    return scene->createRotationAnimator(ToEngineVector(rotationSpeed));
}

ISceneNodeAnimator* IrrTextureAnimator::CreateAnimator(ISceneManager* scene) const
{
    // Only textures that load are collected, in list order: four names with one failing give three
    // frames and a shorter cycle. Without a driver the list stays empty. The driver's cache owns
    // the textures, so none is dropped here.
    irr::core::array<irr::video::ITexture*> loaded;
    irr::video::IVideoDriver* driver = scene->getVideoDriver();
    for (const std::string& name : textures)
        if (irr::video::ITexture* texture =
                driver != nullptr ? driver->getTexture((kTextureFolder + name).c_str()) : nullptr)
            loaded.push_back(texture);
    // The engine divides the running time by the time per frame.
    const irr::s32 perFrame = timePerFrame != 0 ? timePerFrame : 1;
    return scene->createTextureAnimator(loaded, perFrame, loop != 0);
}
