// The engine objects the records make on the engine's null driver: the four nodes the records create
// themselves, every emitter, affector and animator kind, the mesh emitters' sources and the failures the
// engine can be made to give.
#include "visage/records/animator_records.h"
#include "visage/records/particle_records.h"
#include "visage/records/scene_node_params.h"

#include "support/engine_log.h"
#include "support/log_capture.h"
#include "support/null_device.h"
#include "support/thrown_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The engine's own scene manager factory: the device's always has a GUI environment, and a billboard
// text without a font is refused only by one without.
namespace irr::scene
{
ISceneManager* createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fs,
                                  gui::ICursorControl* cursor, gui::IGUIEnvironment* gui);
} // namespace irr::scene

using irr::core::vector3df;
using irr::scene::IParticleEmitter;
using irr::scene::IParticleSystemSceneNode;
using irr::video::SColor;

namespace
{

// Lets a unique_ptr own one reference to a record. The deleter is not run for a null pointer, so
// it needs no check.
struct ReleaseRecord
{
    void operator()(RefCounted* record) const { record->Release(); }
};
// Takes over the reference a record is born with, so a fresh record goes in without a further
// grab, and release() passes that reference on to the next owner.
template <typename T> using Held = std::unique_ptr<T, ReleaseRecord>;

struct DropEngineObject
{
    void operator()(irr::IReferenceCounted* object) const
    {
        if (object != nullptr)
            object->drop();
    }
};
// For results of the engine's create functions, whose reference the caller must drop. Nodes do not
// belong here: their parent, or the node itself while it has none, holds that reference.
template <typename T> using Dropped = std::unique_ptr<T, DropEngineObject>;

// The common emitter fields every case carries, and what the engine must get from them.
void FillCommon(IrrParticleEmitter& record)
{
    // Each minimum differs from its maximum, so arguments passed in the wrong order show up in
    // ExpectCommon.
    record.direction = {0.0, 0.5, -1.0};
    record.minParticlesPerSecond = 10;
    record.maxParticlesPerSecond = 20;
    record.minLifetime = 300;
    record.maxLifetime = 900;
    record.maxAngle = 15;
    record.minStartColour = 0xFF102030;
    record.maxStartColour = 0x80405060;
}

void ExpectCommon(const IParticleEmitter& made)
{
    EXPECT_EQ(made.getDirection(), vector3df(0.0f, 0.5f, -1.0f));
    EXPECT_EQ(made.getMinParticlesPerSecond(), 10u);
    EXPECT_EQ(made.getMaxParticlesPerSecond(), 20u);
    EXPECT_EQ(made.getMinLifeTime(), 300u);
    EXPECT_EQ(made.getMaxLifeTime(), 900u);
    EXPECT_EQ(made.getMaxAngleDegrees(), 15);
    EXPECT_EQ(made.getMinStartColor(), SColor(0xFF102030));
    EXPECT_EQ(made.getMaxStartColor(), SColor(0x80405060));
    // FillCommon sets no start size, so 5 by 5 is the engine's own default for both limits.
    EXPECT_EQ(made.getMinStartSize(), irr::core::dimension2df(5.0f, 5.0f));
    EXPECT_EQ(made.getMaxStartSize(), irr::core::dimension2df(5.0f, 5.0f));
}

// Shared scene and helpers for the record tests. Helpers return borrowed pointers unless the type
// is Held; nodes made without a parent go through Unplaced so that TearDown can let go of them.
class RecordEngineObjectsTest : public ::testing::Test
{
protected:
    // A texture the driver finds under the name.
    irr::video::ITexture* AddTexture(const char* name) { return driver->addTexture({4, 4}, name); }

    // A sphere of the geometry creator in the scene's mesh cache under the name.
    irr::scene::IAnimatedMesh* AddSphereMesh(const char* name)
    {
        // The creator's reference passes along a chain: the animated mesh grabs the sphere, the
        // cache grabs the animated mesh, and each local reference is dropped after that. The
        // returned pointer is therefore borrowed from the cache and stays valid while the cache
        // keeps the mesh.
        irr::scene::IMesh* sphere = scene->getGeometryCreator()->createSphereMesh(5.0f, 8, 8);
        auto* animated = new irr::scene::SAnimatedMesh(sphere);
        sphere->drop();
        scene->getMeshCache()->addMesh(name, animated);
        animated->drop();
        return animated;
    }

    // A mesh emitter record of the kind (1 animated, 4 static) emitting from the mesh.
    Held<IrrMeshEmitterBase> MeshEmitterFrom(int kind, const std::string& mesh)
    {
        // Create takes the kind plus one: 1 becomes Create(2) and 4 becomes Create(5). The cast is
        // unchecked, so the kind must be one of those two.
        Held<IrrMeshEmitterBase> record(
            static_cast<IrrMeshEmitterBase*>(IrrParticleEmitter::Create(kind + 1)));
        // The record's source already has the type that suits its kind, so one of the two casts
        // succeeds and the mesh name lands there.
        if (auto* animated = dynamic_cast<IrrAniMeshSceneNodeParams*>(record->source.Get()))
            animated->meshFile = mesh;
        if (auto* still = dynamic_cast<IrrMeshSceneNodeParams*>(record->source.Get()))
            still->meshFile = mesh;
        return record;
    }

    IParticleSystemSceneNode* EmptyParticleNode()
    {
        // Passing false asks for no default emitter, which leaves the node free of anything the
        // emitter and affector tests did not make themselves.
        return Unplaced(scene->addParticleSystemSceneNode(false));
    }

    // A node made without a parent holds itself until it gets one or is told it has none: the test tells
    // it at its end.
    template <typename Node> Node* Unplaced(Node* node)
    {
        // Null is passed through unrecorded, so the caller's own assertion reports it and TearDown
        // never touches it.
        if (node != nullptr)
            unplaced.push_back(node);
        return node;
    }
    void TearDown() override
    {
        // Runs before the device member is destroyed, so the nodes go while their scene manager
        // still exists.
        for (irr::scene::ISceneNode* node : unplaced)
            node->setParent(nullptr);
    }

    // Borrowed pointers. A node that a test removes by itself must stay out of this list, or
    // TearDown would touch a deleted node.
    std::vector<irr::scene::ISceneNode*> unplaced;

    // Must stay ahead of the three members below: they are initialised from it in declaration
    // order, and it is destroyed after them.
    NullDevice device;
    irr::scene::ISceneManager* scene = device.scene();
    irr::video::IVideoDriver* driver = device.driver();
    irr::scene::ISceneNode* root = scene->getRootSceneNode();
};

TEST_F(RecordEngineObjectsTest, ALightNodeCarriesTheRecordsLightDataAndHasNoParentYet)
{
    IrrLightSceneNodeParams record;
    record.position = {1.0, 2.0, 3.0};
    record.radius = 250.0;
    record.ambientColour = 0xFF102030;
    record.diffuseColour = 0xFF405060;
    record.specularColour = 0xFF708090;
    record.attenuation = {2.0, 0.5, 0.25};
    record.castShadows = 0;
    // A spot light rather than a point light, because point is the engine's default and would not
    // prove that the type was carried over.
    record.lightType = irr::video::ELT_SPOT;

    irr::scene::ILightSceneNode* node = Unplaced(record.CreateNode(scene));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getID(), -1);
    EXPECT_EQ(node->getPosition(), vector3df(1.0f, 2.0f, 3.0f));
    const irr::video::SLight& light = node->getLightData();
    // The engine keeps light colours as floats; converting back to 8 bits per channel allows an
    // exact comparison with the record's value.
    EXPECT_EQ(light.AmbientColor.toSColor(), SColor(0xFF102030));
    EXPECT_EQ(light.DiffuseColor.toSColor(), SColor(0xFF405060));
    EXPECT_EQ(light.SpecularColor.toSColor(), SColor(0xFF708090));
    // The record's attenuation, not the one the engine derives from the radius.
    EXPECT_EQ(light.Attenuation, vector3df(2.0f, 0.5f, 0.25f));
    // No frame has been drawn yet, so this position has to be in the light data as soon as the
    // node is created.
    EXPECT_EQ(light.Position, vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(light.Radius, 250.0f);
    EXPECT_EQ(light.Type, irr::video::ELT_SPOT);
    // The engine's default is true, so false here shows that the record's 0 arrived.
    EXPECT_FALSE(light.CastShadows);
    // Fields the record does not carry keep the engine's defaults.
    EXPECT_EQ(light.OuterCone, irr::video::SLight().OuterCone);
    EXPECT_EQ(light.Direction, irr::video::SLight().Direction);
}

TEST_F(RecordEngineObjectsTest, ALightTypeTheEngineDoesNotKnowMakesAPointLight)
{
    // The engine's light types run from 0 to 2. The values tried are the first one past the end,
    // one below the start and one far outside.
    for (const int16_t type : {int16_t{3}, int16_t{-1}, int16_t{300}})
    {
        IrrLightSceneNodeParams record;
        record.lightType = type;
        irr::scene::ILightSceneNode* node = Unplaced(record.CreateNode(scene));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getLightData().Type, irr::video::ELT_POINT) << type;
    }
}

TEST_F(RecordEngineObjectsTest, WithoutASceneManagerNoKindMakesANode)
{
    // A missing scene manager gives null and no exception, even for the billboard text, which
    // throws when the engine itself fails to make it.
    EXPECT_EQ(IrrLightSceneNodeParams().CreateNode(nullptr), nullptr);
    EXPECT_EQ(IrrParticleSceneNodeParams().CreateNode(nullptr), nullptr);
    EXPECT_EQ(IrrSkyboxSceneNodeParams().CreateNode(nullptr, driver), nullptr);
    EXPECT_EQ(IrrBillboardTextSceneNodeParams().CreateNode(nullptr, nullptr, {10.0f, 10.0f}), nullptr);
    // The fixture's own scene must stay empty too: no record may fall back on another scene.
    EXPECT_EQ(root->getChildren().size(), 0u);
}

TEST_F(RecordEngineObjectsTest, ASkyboxTakesItsFacesFromTheSkyboxFolderAndLeavesMissingOnesUntextured)
{
    // The two textures named with the folder can be found. The one below is registered as plain
    // left.png, so face 2 finds it only if the folder is not put in front, which would be wrong.
    irr::video::ITexture* top = AddTexture("Textures/Skyboxes/top.png");
    irr::video::ITexture* front = AddTexture("Textures/Skyboxes/front.png");
    AddTexture("left.png");
    IrrSkyboxSceneNodeParams record;
    // The record's faces follow the engine's argument order: top, bottom, left, right, front,
    // back. That is not the order of the node's materials, so face 0 ends up in material 4 and
    // face 4 in material 0.
    record.faces[0] = "top.png";
    record.faces[2] = "left.png";
    record.faces[3] = "missing.png";
    record.faces[4] = "front.png";

    irr::scene::ISceneNode* node = Unplaced(record.CreateNode(scene, driver));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), irr::scene::ESNT_SKY_BOX);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getID(), -1);
    // The engine's sides: front, left, back, right, top, bottom.
    EXPECT_EQ(node->getMaterial(0).getTexture(0), front);
    // Material 1 is the left side. Its texture exists, but outside the skybox folder, so the side
    // stays bare.
    EXPECT_EQ(node->getMaterial(1).getTexture(0), nullptr);
    EXPECT_EQ(node->getMaterial(2).getTexture(0), nullptr);
    EXPECT_EQ(node->getMaterial(3).getTexture(0), nullptr);
    EXPECT_EQ(node->getMaterial(4).getTexture(0), top);
    EXPECT_EQ(node->getMaterial(5).getTexture(0), nullptr);

    // Without a driver every face is missing, and the skybox is still made.
    irr::scene::ISceneNode* bare = Unplaced(record.CreateNode(scene, nullptr));
    ASSERT_NE(bare, nullptr);
    // The same record filled this side a moment ago, so the missing texture is due to the missing
    // driver alone.
    EXPECT_EQ(bare->getMaterial(4).getTexture(0), nullptr);
}

TEST_F(RecordEngineObjectsTest, ABillboardTextTakesTheFontSizePositionAndColours)
{
    IrrBillboardTextSceneNodeParams record;
    record.position = {4.0, 5.0, 6.0};
    // Three different colours keep top, bottom and text colour from being mistaken for one
    // another.
    record.topColour = 0xFF0000FF;
    record.bottomColour = 0xFF00FF00;
    record.textColour = 0xFFFF0000;
    // Bytes past 0x7F widen as unsigned characters.
    record.text = "Hull \xE9\xFF";

    irr::scene::IBillboardTextSceneNode* node = Unplaced(
        record.CreateNode(scene, device.device->getGUIEnvironment()->getBuiltInFont(), {20.0f, 8.0f}));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getID(), -1);
    EXPECT_EQ(node->getPosition(), vector3df(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(node->getSize(), irr::core::dimension2df(20.0f, 8.0f));
    SColor top;
    SColor bottom;
    node->getColor(top, bottom);
    EXPECT_EQ(top, SColor(0xFF0000FF));
    EXPECT_EQ(bottom, SColor(0xFF00FF00));
    // The node's text is not read back; the widening is checked on the helper. Byte 0xE9 must
    // become 0x00E9, whereas a signed char would be extended to a negative value and name a
    // different character.
    EXPECT_EQ(WidenTextBytes(record.text), std::wstring(L"Hull \u00E9\u00FF"));
}

TEST_F(RecordEngineObjectsTest, ABillboardTextTheEngineCannotMakeThrows)
{
    // No font given and no GUI environment to lend its own.
    Dropped<irr::scene::ISceneManager> bare(
        irr::scene::createSceneManager(driver, device.device->getFileSystem(), nullptr, nullptr));
    IrrBillboardTextSceneNodeParams record;
    record.text = "x";
    // The scene manager exists here, so the null return for a missing one does not apply: the
    // engine refuses the node and the record turns that into an exception with this exact text.
    EXPECT_EQ(ThrownText(
                  [&] {
                      record.CreateNode(bare.get(), nullptr, {10.0f, 10.0f});
                  }),
              "Could not create billboardtext in sobs/visage/irrscenenodeparams");
    // The refused node must not be left behind under the root.
    EXPECT_EQ(bare->getRootSceneNode()->getChildren().size(), 0u);
}

TEST_F(RecordEngineObjectsTest, AParticleNodesSizeReachesOnlyTheEmitterItHasAtThatMoment)
{
    // Created before the node, so that it sees the warning given while the node is being made.
    EngineLog log(device.device);
    IrrParticleSceneNodeParams record;
    record.position = {1.0, 0.0, 0.0};
    record.rotation = {0.0, 90.0, 0.0};
    record.scale = {2.0, 2.0, 2.0};
    record.particleWidth = 8.0;
    record.particleHeight = 3.0;
    record.particlesGlobal = 0;

    IParticleSystemSceneNode* node = Unplaced(record.CreateNode(scene));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getID(), -1);
    EXPECT_EQ(node->getPosition(), vector3df(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(node->getRotation(), vector3df(0.0f, 90.0f, 0.0f));
    EXPECT_EQ(node->getScale(), vector3df(2.0f, 2.0f, 2.0f));
    ASSERT_NE(node->getEmitter(), nullptr);
    // The record asks for no emitter of its own, so the size of 8 by 3 reaches the default
    // emitter.
    EXPECT_EQ(node->getEmitter()->getMinStartSize(), irr::core::dimension2df(8.0f, 3.0f));
    // The warning serves as a trace of the call: one line means that the size was set through
    // setParticleSize exactly once.
    EXPECT_EQ(log.Count(irr::ELL_WARNING, "setParticleSize is deprecated"), 1);
    Dropped<irr::io::IAttributes> attributes(device.device->getFileSystem()->createEmptyAttributes(driver));
    // The setting for global particles is read back through the node's serialized attributes,
    // under the engine's own attribute name.
    node->serializeAttributes(attributes.get());
    EXPECT_FALSE(attributes->getAttributeAsBool("GlobalParticles"));

    // Neither a default emitter nor one of the record's: the size reaches nothing.
    record.withDefaultEmitter = 0;
    IParticleSystemSceneNode* bare = Unplaced(record.CreateNode(scene));
    ASSERT_NE(bare, nullptr);
    // With no emitter present, setting the size must be harmless and must not bring one into
    // being.
    EXPECT_EQ(bare->getEmitter(), nullptr);
    EXPECT_TRUE(bare->getAffectors().empty());
}

TEST_F(RecordEngineObjectsTest, AParticleNodeTakesTheRecordsEmitterAtItsOwnSizeAndTheAffectorsInOrder)
{
    IrrParticleSceneNodeParams record;
    record.particleWidth = 8.0;
    record.particleHeight = 8.0;
    auto* sphere = new IrrSphereEmitter;
    sphere->radius = 7.0;
    // Kind 6 is the sphere. The test never releases the records it makes with new here: Reset is
    // handed them along with their kind.
    record.emitter.Reset(6, sphere);
    auto* fade = new IrrFadeOutAffector;
    fade->fadeOutTime = 250;
    record.affectors.emplace_back().Reset(1, fade);
    // An entry of unknown kind without an object, placed between two good ones to show that it is
    // skipped and does not end the list.
    record.affectors.emplace_back().Reset(9, nullptr);
    record.affectors.emplace_back().Reset(2, new IrrGravityAffector);

    IParticleSystemSceneNode* node = Unplaced(record.CreateNode(scene));
    ASSERT_NE(node, nullptr);
    IParticleEmitter* made = node->getEmitter();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), irr::scene::EPET_SPHERE);
    // The record's 8 by 8 went to the default emitter, which the sphere emitter then replaced. The
    // sphere keeps the engine's 5 by 5, because the size is not applied again afterwards.
    EXPECT_EQ(made->getMinStartSize(), irr::core::dimension2df(5.0f, 5.0f));
    // The node holds the only reference: the creator's went.
    EXPECT_EQ(made->getReferenceCount(), 1);
    std::vector<irr::scene::E_PARTICLE_AFFECTOR_TYPE> types;
    for (irr::scene::IParticleAffector* affector : node->getAffectors())
    {
        types.push_back(affector->getType());
        EXPECT_EQ(affector->getReferenceCount(), 1);
    }
    // Three entries give two affectors: kind 1 and kind 2 in the record's order, with kind 9 left
    // out.
    EXPECT_EQ(types, (std::vector{irr::scene::EPAT_FADE_OUT, irr::scene::EPAT_GRAVITY}));
}

TEST_F(RecordEngineObjectsTest, EveryEmitterKindMakesItsEngineEmitterWithTheCommonArguments)
{
    irr::scene::IAnimatedMesh* ball = AddSphereMesh("Models/ball.obj");
    // One row per emitter kind: a maker for the record and a check of the fields that kind adds.
    // Makers are run one at a time in the loop, so each record lives for its own round.
    struct Case
    {
        std::function<Held<IrrParticleEmitter>()> record;
        std::function<void(IParticleEmitter&)> check;
    };
    // The position in this list is the kind, from 0 for the point emitter to 6 for the sphere, and
    // the loop compares it with the engine's type. A row inserted or moved here would break that
    // comparison.
    const std::vector<Case> cases = {
        {[] { return Held<IrrParticleEmitter>(new IrrPointEmitter); }, [](IParticleEmitter&) {}},
        {[&]
         {
             // Filled through the mesh emitter base, then handed on as a plain emitter record;
             // release() moves the single reference without counting it up.
             Held<IrrMeshEmitterBase> record = MeshEmitterFrom(1, "Models/ball.obj");
             record->useNormalDirection = 1;
             record->normalDirectionModifier = 50.0;
             record->everyMeshVertex = 1;
             return Held<IrrParticleEmitter>(record.release());
         },
         [&](IParticleEmitter& made)
         {
             auto& emitter = static_cast<irr::scene::IParticleAnimatedMeshSceneNodeEmitter&>(made);
             // The engine hands its source out read-only, though reading the mesh changes nothing.
             auto* source =
                 const_cast<irr::scene::IAnimatedMeshSceneNode*>(emitter.getAnimatedMeshSceneNode());
             // A failed assertion leaves just this lambda, and the loop goes on with the next
             // kind.
             ASSERT_NE(source, nullptr);
             EXPECT_EQ(source->getMesh(), ball);
             EXPECT_TRUE(emitter.isUsingNormalDirection());
             EXPECT_EQ(emitter.getNormalDirectionModifier(), 50.0f);
             EXPECT_TRUE(emitter.getEveryMeshVertex());
         }},
        {[]
         {
             auto* box = new IrrBoxEmitter;
             box->boxMin = {-1.0, -2.0, -3.0};
             box->boxMax = {1.0, 2.0, 3.0};
             return Held<IrrParticleEmitter>(box);
         },
         [](IParticleEmitter& made)
         {
             // Six different coordinates, so a swapped corner or axis would give another box.
             EXPECT_EQ(static_cast<irr::scene::IParticleBoxEmitter&>(made).getBox(),
                       irr::core::aabbox3df(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f));
         }},
        {[]
         {
             auto* cylinder = new IrrCylinderEmitter;
             cylinder->center = {1.0, 1.0, 1.0};
             cylinder->normal = {0.0, 0.0, 1.0};
             cylinder->radius = 4.0;
             cylinder->length = 9.0;
             cylinder->outlineOnly = 1;
             return Held<IrrParticleEmitter>(cylinder);
         },
         [](IParticleEmitter& made)
         {
             auto& emitter = static_cast<irr::scene::IParticleCylinderEmitter&>(made);
             EXPECT_EQ(emitter.getCenter(), vector3df(1.0f, 1.0f, 1.0f));
             EXPECT_EQ(emitter.getNormal(), vector3df(0.0f, 0.0f, 1.0f));
             EXPECT_EQ(emitter.getRadius(), 4.0f);
             EXPECT_EQ(emitter.getLength(), 9.0f);
             EXPECT_TRUE(emitter.getOutlineOnly());
         }},
        {[&]
         {
             Held<IrrMeshEmitterBase> record = MeshEmitterFrom(4, "Models/ball.obj");
             // The modifier is set while the use of normals stays off, which shows that the two
             // settings travel independently.
             record->normalDirectionModifier = 25.0;
             return Held<IrrParticleEmitter>(record.release());
         },
         [&](IParticleEmitter& made)
         {
             auto& emitter = static_cast<irr::scene::IParticleMeshEmitter&>(made);
             // The static kind emits from the plain mesh of frame 0 at full detail (255), not from
             // the animated mesh that wraps it in the cache.
             EXPECT_EQ(emitter.getMesh(), ball->getMesh(0, 255));
             EXPECT_FALSE(emitter.isUsingNormalDirection());
             EXPECT_EQ(emitter.getNormalDirectionModifier(), 25.0f);
             EXPECT_FALSE(emitter.getEveryMeshVertex());
         }},
        {[]
         {
             auto* ring = new IrrRingEmitter;
             ring->center = {0.0, 2.0, 0.0};
             ring->radius = 6.0;
             ring->ringThickness = 1.5;
             return Held<IrrParticleEmitter>(ring);
         },
         [](IParticleEmitter& made)
         {
             auto& emitter = static_cast<irr::scene::IParticleRingEmitter&>(made);
             EXPECT_EQ(emitter.getCenter(), vector3df(0.0f, 2.0f, 0.0f));
             EXPECT_EQ(emitter.getRadius(), 6.0f);
             EXPECT_EQ(emitter.getRingThickness(), 1.5f);
         }},
        {[]
         {
             auto* sphere = new IrrSphereEmitter;
             sphere->center = {3.0, 0.0, 0.0};
             sphere->radius = 2.5;
             return Held<IrrParticleEmitter>(sphere);
         },
         [](IParticleEmitter& made)
         {
             auto& emitter = static_cast<irr::scene::IParticleSphereEmitter&>(made);
             EXPECT_EQ(emitter.getCenter(), vector3df(3.0f, 0.0f, 0.0f));
             EXPECT_EQ(emitter.getRadius(), 2.5f);
         }},
    };
    // One node serves all the kinds. It is needed to create emitters, but none is set on it, so
    // each emitter made below belongs to the test alone.
    IParticleSystemSceneNode* node = EmptyParticleNode();
    for (size_t kind = 0; kind < cases.size(); ++kind)
    {
        SCOPED_TRACE("emitter kind " + std::to_string(kind));
        Held<IrrParticleEmitter> record = cases[kind].record();
        // Filled after the maker has run, so the common fields are the same for each kind whatever
        // the row set.
        FillCommon(*record);
        Dropped<IParticleEmitter> made(record->CreateEmitter(node));
        ASSERT_NE(made, nullptr);
        // The wire kinds are the engine's emitter types.
        EXPECT_EQ(made->getType(), static_cast<irr::scene::E_PARTICLE_EMITTER_TYPE>(kind));
        // The count of 1 is the reference that Dropped gives back: the record must neither keep
        // one nor hand the emitter to the node.
        EXPECT_EQ(made->getReferenceCount(), 1);
        ExpectCommon(*made);
        cases[kind].check(*made);
    }
}

TEST_F(RecordEngineObjectsTest, EveryAffectorKindMakesItsEngineAffector)
{
    // The Y flag differs from X and Z, and attraction is switched off, so a flag read from its
    // neighbour's place would be noticed.
    auto* attract = new IrrAttractAffector;
    attract->point = {1.0, 2.0, 3.0};
    attract->speed = 4.0;
    attract->attract = 0;
    attract->affectX = 1;
    attract->affectY = 0;
    attract->affectZ = 1;
    auto* fade = new IrrFadeOutAffector;
    fade->targetColour = 0x00112233;
    fade->fadeOutTime = 1500;
    auto* gravity = new IrrGravityAffector;
    gravity->gravity = {0.0, -0.5, 0.0};
    gravity->timeForceLost = 700;
    auto* rotate = new IrrRotateAffector;
    rotate->speed = {0.0, 30.0, 0.0};
    rotate->pivotPoint = {5.0, 0.0, 5.0};
    std::vector<Held<IrrParticleAffector>> records;
    // The list type is spelled out because the four pointers have different types, from which no
    // common one can be deduced.
    for (IrrParticleAffector* record :
         std::initializer_list<IrrParticleAffector*>{attract, fade, gravity, rotate})
        records.emplace_back(record);

    IParticleSystemSceneNode* node = EmptyParticleNode();
    std::vector<Dropped<irr::scene::IParticleAffector>> made;
    for (const Held<IrrParticleAffector>& record : records)
    {
        // The new affector is added before the type check, so made.size() is already 1 for the
        // attraction affector, 2 for the fade-out, 3 for gravity and 4 for rotation.
        made.emplace_back(record->CreateAffector(node));
        ASSERT_NE(made.back(), nullptr);
        // The engine numbers its affector types from 1 (0 is none).
        EXPECT_EQ(made.back()->getType(), static_cast<irr::scene::E_PARTICLE_AFFECTOR_TYPE>(made.size()));
        EXPECT_EQ(made.back()->getReferenceCount(), 1);
    }
    // The casts below rely on the order of the list above: attraction, fade-out, gravity,
    // rotation.
    const auto& attraction = static_cast<irr::scene::IParticleAttractionAffector&>(*made[0]);
    EXPECT_EQ(attraction.getPoint(), vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(attraction.getAttract());
    EXPECT_TRUE(attraction.getAffectX());
    EXPECT_FALSE(attraction.getAffectY());
    EXPECT_TRUE(attraction.getAffectZ());
    const auto& fading = static_cast<irr::scene::IParticleFadeOutAffector&>(*made[1]);
    EXPECT_EQ(fading.getTargetColor(), SColor(0x00112233));
    EXPECT_EQ(fading.getFadeOutTime(), 1500u);
    const auto& falling = static_cast<irr::scene::IParticleGravityAffector&>(*made[2]);
    EXPECT_EQ(falling.getGravity(), vector3df(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(falling.getTimeForceLost(), 700.0f);
    const auto& turning = static_cast<irr::scene::IParticleRotationAffector&>(*made[3]);
    EXPECT_EQ(turning.getSpeed(), vector3df(0.0f, 30.0f, 0.0f));
    EXPECT_EQ(turning.getPivotPoint(), vector3df(5.0f, 0.0f, 5.0f));
}

TEST_F(RecordEngineObjectsTest, MeshEmittersWithoutTheirMeshTheirSourceOrTheirBufferMakeNothing)
{
    AddSphereMesh("Models/ball.obj");
    // Catches the message about the refused buffer, which is counted after both kinds have run.
    LogCapture log;
    IParticleSystemSceneNode* node = EmptyParticleNode();
    for (const int kind : {1, 4})
    {
        SCOPED_TRACE("emitter kind " + std::to_string(kind));
        // The mesh is in neither the cache nor a file, so creation must end with null and no
        // exception.
        EXPECT_EQ(MeshEmitterFrom(kind, "Models/missing.obj")->CreateEmitter(node), nullptr);
        // A source of the other mesh kind.
        Held<IrrMeshEmitterBase> wrongSource = MeshEmitterFrom(kind, "Models/ball.obj");
        // Kind 1 gets source kind 1 and kind 4 gets source kind 2, which in each case is the
        // source the other emitter uses.
        wrongSource->source.SetKind(kind == 1 ? 1 : 2);
        EXPECT_EQ(wrongSource->CreateEmitter(node), nullptr);
        // The engine indexes the buffer unchecked: one past the sphere's single buffer is refused.
        Held<IrrMeshEmitterBase> pastBuffers = MeshEmitterFrom(kind, "Models/ball.obj");
        pastBuffers->meshBufferNumber = 1;
        EXPECT_EQ(pastBuffers->CreateEmitter(node), nullptr);
        // The engine reads -1 as a buffer picked at random from the mesh. Reusing the record also
        // shows that the refusal before left it usable.
        pastBuffers->meshBufferNumber = -1;
        Dropped<IParticleEmitter> anyBuffer(pastBuffers->CreateEmitter(node));
        EXPECT_NE(anyBuffer, nullptr);
    }
    // One message for each of the two emitter kinds; the other failures do not mention a buffer.
    EXPECT_EQ(log.Containing("has no buffer 1").size(), 2u);
    // The animated emitter's source stays only with an emitter made.
    EXPECT_EQ(node->getChildren().size(), 1u);
}

TEST_F(RecordEngineObjectsTest, TheAnimatedMeshEmittersSourceIsAnInvisibleChildOfTheParticleNodeAndGoesWithIt)
{
    AddSphereMesh("Models/ball.obj");
    IrrParticleSceneNodeParams record;
    record.withDefaultEmitter = 0;
    // release() hands the test's reference over to the record's emitter slot.
    record.emitter.Reset(1, MeshEmitterFrom(1, "Models/ball.obj").release());

    // Not registered through Unplaced: this node gets a parent and is removed below, so TearDown
    // would find a deleted node.
    IParticleSystemSceneNode* node = record.CreateNode(scene);
    ASSERT_NE(node, nullptr);
    // Placed under a parent as a graph places it.
    root->addChild(node);
    const auto* emitter =
        dynamic_cast<irr::scene::IParticleAnimatedMeshSceneNodeEmitter*>(node->getEmitter());
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(node->getChildren().size(), 1u);
    irr::scene::ISceneNode* source = *node->getChildren().begin();
    EXPECT_EQ(source, emitter->getAnimatedMeshSceneNode());
    EXPECT_EQ(source->getType(), irr::scene::ESNT_ANIMATED_MESH);
    // The source exists for its mesh alone. Were it visible, the mesh would be drawn in the middle
    // of the particles.
    EXPECT_FALSE(source->isVisible());
    EXPECT_EQ(source->getPosition(), vector3df(0.0f, 0.0f, 0.0f));
    // Nothing else was left in the scene.
    EXPECT_EQ(root->getChildren().size(), 1u);

    // This extra reference keeps the source alive past the removal of its parent, so its state can
    // still be read. The count of 1 afterwards is the test's own, and the drop then deletes the
    // source.
    source->grab();
    node->remove();
    EXPECT_EQ(source->getParent(), nullptr);
    EXPECT_EQ(source->getReferenceCount(), 1);
    source->drop();
    EXPECT_EQ(root->getChildren().size(), 0u);
}

TEST_F(RecordEngineObjectsTest, EveryAnimatorKindMakesItsEngineAnimator)
{
    irr::video::ITexture* flip = AddTexture("Textures/flip.png");
    auto* circle = new IrrFlyCircleAnimator;
    circle->center = {1.0, 2.0, 3.0};
    circle->radius = 40.0;
    circle->speed = 0.01;
    circle->direction = {0.0, 0.0, 1.0};
    auto* straight = new IrrFlyStraightAnimator;
    straight->start = {0.0, 0.0, 0.0};
    straight->end = {10.0, 0.0, 0.0};
    // The largest signed 16-bit value, which has to arrive whole.
    straight->timeForWay = 32767;
    straight->loop = 1;
    auto* spline = new IrrFollowSplineAnimator;
    spline->startTime = 100;
    spline->speed = 2.0;
    spline->tightness = 0.5;
    spline->points = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    auto* rotation = new IrrRotationAnimator;
    rotation->rotationSpeed = {0.0, 0.0, 90.0};
    auto* texture = new IrrTextureAnimator;
    // The second name has no texture, so the animator must be made from the first alone.
    texture->textures = {"flip.png", "missing.png"};
    texture->timePerFrame = 40;
    texture->loop = 0;

    // Pairs a record with the expected engine type and a check on the animator's serialized
    // attributes. The pointer owns nothing by itself; the loop below wraps it in Held.
    struct Case
    {
        IrrAnimator* record;
        irr::scene::ESCENE_NODE_ANIMATOR_TYPE type;
        std::function<void(irr::io::IAttributes&)> check;
    };
    const std::vector<Case> cases = {
        {circle, irr::scene::ESNAT_FLY_CIRCLE,
         [](irr::io::IAttributes& a)
         {
             EXPECT_EQ(a.getAttributeAsVector3d("Center"), vector3df(1.0f, 2.0f, 3.0f));
             EXPECT_EQ(a.getAttributeAsFloat("Radius"), 40.0f);
             EXPECT_EQ(a.getAttributeAsFloat("Speed"), 0.01f);
             EXPECT_EQ(a.getAttributeAsVector3d("Direction"), vector3df(0.0f, 0.0f, 1.0f));
             // The record is given no ellipsoid radius here, so the value has to be 0, which
             // leaves the path a plain circle.
             EXPECT_EQ(a.getAttributeAsFloat("RadiusEllipsoid"), 0.0f);
         }},
        {straight, irr::scene::ESNAT_FLY_STRAIGHT,
         [](irr::io::IAttributes& a)
         {
             EXPECT_EQ(a.getAttributeAsVector3d("End"), vector3df(10.0f, 0.0f, 0.0f));
             EXPECT_EQ(a.getAttributeAsInt("TimeForWay"), 32767);
             EXPECT_TRUE(a.getAttributeAsBool("Loop"));
             EXPECT_FALSE(a.getAttributeAsBool("PingPong"));
         }},
        {spline, irr::scene::ESNAT_FOLLOW_SPLINE,
         [](irr::io::IAttributes& a)
         {
             EXPECT_EQ(a.getAttributeAsFloat("Speed"), 2.0f);
             EXPECT_EQ(a.getAttributeAsFloat("Tightness"), 0.5f);
             // The spline record is given no loop setting, yet the animator loops and does not
             // ping-pong, which are the engine's defaults.
             EXPECT_TRUE(a.getAttributeAsBool("Loop"));
             EXPECT_FALSE(a.getAttributeAsBool("PingPong"));
             // Points are numbered from 1 in the attributes, so Point2 is the second of the two.
             EXPECT_EQ(a.getAttributeAsVector3d("Point2"), vector3df(0.0f, 1.0f, 0.0f));
         }},
        {rotation, irr::scene::ESNAT_ROTATION,
         [](irr::io::IAttributes& a)
         { EXPECT_EQ(a.getAttributeAsVector3d("Rotation"), vector3df(0.0f, 0.0f, 90.0f)); }},
        {texture, irr::scene::ESNAT_TEXTURE,
         [flip](irr::io::IAttributes& a)
         {
             EXPECT_EQ(a.getAttributeAsInt("TimePerFrame"), 40);
             EXPECT_FALSE(a.getAttributeAsBool("Loop"));
             // The texture that did not load is left out.
             EXPECT_EQ(a.getAttributeAsTexture("Texture1"), flip);
             EXPECT_EQ(a.getAttributeAsTexture("Texture2"), nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        // Takes over the reference from new, so the record is released at the end of its round.
        Held<IrrAnimator> record(c.record);
        SCOPED_TRACE("animator type " + std::to_string(c.type));
        Dropped<irr::scene::ISceneNodeAnimator> made(record->CreateAnimator(scene));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getType(), c.type);
        // A fresh set for each animator: names such as Speed and Loop occur in several kinds, and
        // a value left from the round before could hide a missing one.
        Dropped<irr::io::IAttributes> attributes(
            device.device->getFileSystem()->createEmptyAttributes(driver));
        made->serializeAttributes(attributes.get());
        c.check(*attributes);
    }
}

TEST_F(RecordEngineObjectsTest, ATextureAnimatorWithoutATimePerFrameStillAnimates)
{
    AddTexture("Textures/flip.png");
    IrrTextureAnimator record;
    record.textures = {"flip.png"};
    record.timePerFrame = 0;
    record.loop = 1;
    Dropped<irr::scene::ISceneNodeAnimator> made(record.CreateAnimator(scene));
    ASSERT_NE(made, nullptr);
    Dropped<irr::io::IAttributes> attributes(device.device->getFileSystem()->createEmptyAttributes(driver));
    made->serializeAttributes(attributes.get());
    // A time of 0 is raised to 1 millisecond, the smallest whole divisor.
    EXPECT_EQ(attributes->getAttributeAsInt("TimePerFrame"), 1);
    // The engine divides the time since the start by the time per frame.
    irr::scene::ISceneNode* cube = Unplaced(scene->addCubeSceneNode());
    // Five milliseconds after the present time at 1 millisecond per frame gives frame 5 or later;
    // looping over one texture brings that back to index 0, so the cube must receive it.
    made->animateNode(cube, device.device->getTimer()->getTime() + 5);
    EXPECT_NE(cube->getMaterial(0).getTexture(0), nullptr);
}

TEST_F(RecordEngineObjectsTest, AStraightFlightWithoutATimeStillPutsTheNodeOnItsWay)
{
    IrrFlyStraightAnimator record;
    record.end = {10.0, 0.0, 0.0};
    // The engine derives the speed from the length of the way divided by its time, which would be
    // 10 / 0 here and could spread infinity or NaN into the position.
    record.timeForWay = 0;
    record.loop = 1;
    Dropped<irr::scene::ISceneNodeAnimator> made(record.CreateAnimator(scene));
    ASSERT_NE(made, nullptr);
    irr::scene::ISceneNode* cube = Unplaced(scene->addCubeSceneNode());
    made->animateNode(cube, device.device->getTimer()->getTime() + 5);
    const vector3df position = cube->getPosition();
    EXPECT_TRUE(std::isfinite(position.X) && std::isfinite(position.Y) && std::isfinite(position.Z));
    // Where exactly the cube stands depends on the timer, so the test asks just for a point on the
    // way from 0 to 10.
    EXPECT_GE(position.X, 0.f);
    EXPECT_LE(position.X, 10.f);
}

} // namespace
