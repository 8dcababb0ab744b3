// The particle kit's engine binding on the null driver: the system node's registration, throttled and
// thinned updates, frame-rate figure, frozen transform and fixed box; buffer creation by index mode; the
// quad renderer's blend packings, packed colours, texture handling and rotation reuse.
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/irr/irr_buffer.h"
#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"
#include "effects/spk/random.h"
#include "support/engine_log.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using SPK::Group;
using SPK::Model;
using SPK::Registry;
using SPK::Vector3D;
using SPK::IRR::IRRQuadRenderer;
using SPK::IRR::IRRSystem;

// Fixture holding a null-driver device and the systems made through MakeSystem, which TearDown
// releases. A test that creates a system, group or renderer by another route has to destroy it
// itself.
class BindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes the random parts, such as the replaced sort bias and the thinned
        // updates, come out the same on each run.
        SPK::SetRandomSeed(4242);
        // The fixed frame rate outlives a single test, so it is put back to 0 both before and
        // after each one.
        SPK::IRR::SetFixedFrameRate(0);
    }
    void TearDown() override
    {
        for (IRRSystem* system : systems_)
        {
            // The order matters: destroy takes the node from its parent and gives up the
            // registry's reference, and drop then gives up the one CreateIRRSystem handed to the
            // test, which is the last.
            Registry::instance().destroy(system);
            system->drop();
        }
        SPK::IRR::SetFixedFrameRate(0);
    }

    // Hangs the system under the root node and records it for TearDown. The caller must not drop
    // it or destroy it in the registry as well.
    IRRSystem* MakeSystem(bool worldTransformed = false, float bias = -1.f)
    {
        IRRSystem* system = SPK::IRR::CreateIRRSystem(device_.scene()->getRootSceneNode(), device_.scene(),
                                                      worldTransformed, bias);
        systems_.push_back(system);
        return system;
    }

    // A group of immortal particles in the system, with a quad renderer.
    Group* AddGroup(IRRSystem* system, uint32_t enable, std::size_t capacity = 16)
    {
        Model* model = Model::create(enable);
        model->setImmortal(true);
        Group* group = Group::create(model, capacity);
        // renderer_ refers to the renderer of the latest group; a second call replaces the pointer
        // while the earlier group keeps its own renderer.
        renderer_ = IRRQuadRenderer::create(device_.device);
        group->setRenderer(renderer_);
        system->addGroup(group);
        return group;
    }

    NullDevice device_;
    std::vector<IRRSystem*> systems_;
    IRRQuadRenderer* renderer_ = nullptr;
};

// A bias of 0 is replaced by a small random value within 0.001 either way, while another value,
// here -1, comes back exactly.
TEST_F(BindingTest, SortBiasZeroIsRandomisedOthersKept)
{
    const float bias = MakeSystem(false, 0.f)->getSortBias();
    EXPECT_GE(bias, -0.001f);
    EXPECT_LE(bias, 0.001f);
    EXPECT_NE(bias, 0.f);
    EXPECT_EQ(MakeSystem(false, -1.f)->getSortBias(), -1.f);
}

TEST_F(BindingTest, RegistersForTheParticlePassOnlyWhenNotCulled)
{
    IRRSystem* system = MakeSystem();
    // The camera stands 300 units in front of the origin and looks at it, so the system's box
    // around the origin lies in view for the first half of the test.
    irr::scene::ICameraSceneNode* camera = device_.scene()->addCameraSceneNode(
        device_.scene()->getRootSceneNode(), irr::core::vector3df(0.f, 0.f, -300.f), irr::core::vector3df(0.f, 0.f, 0.f));
    camera->updateAbsolutePosition();
    camera->render(); // sets the view and projection the culling test reads
    system->updateAbsolutePosition();
    system->OnRegisterSceneNode();
    EXPECT_EQ(device_.scene()->getPassNodeCount(irr::scene::ESNRP_PARTICLES), 1u);
    device_.scene()->drawAll(); // clears the lists

    system->setPosition(irr::core::vector3df(0.f, 0.f, -100000.f)); // behind the camera
    // Culling works on the absolute transform, which a new position does not alter until this
    // call.
    system->updateAbsolutePosition();
    system->OnRegisterSceneNode();
    EXPECT_EQ(device_.scene()->getPassNodeCount(irr::scene::ESNRP_PARTICLES), 0u);
    // Culling tests the fixed box of edge 200, whatever the particles do.
    const irr::core::aabbox3df& box = system->getBoundingBox();
    EXPECT_EQ(box.MinEdge, irr::core::vector3df(-100.f, -100.f, -100.f));
    EXPECT_EQ(box.MaxEdge, irr::core::vector3df(100.f, 100.f, 100.f));
}

TEST_F(BindingTest, AnimationUpdatesAtMostOncePerInterval)
{
    // With an interval of 10 ms, the call at 1005 comes 5 ms after the last update and is skipped.
    // The one at 1012 comes 12 ms after it and passes on the whole 12 ms, hence the age of 0.012
    // s.
    device_.scene()->setAnimationInterval(10.f);
    IRRSystem* system = MakeSystem();
    system->setAlwaysUpdated(true);
    Group* group = AddGroup(system, SPK::FLAG_NONE);
    group->addParticles(1, Vector3D(), Vector3D());
    group->flushAddedParticles();
    system->OnAnimate(1000); // the first call only takes the time
    system->OnAnimate(1005);
    EXPECT_EQ(system->getLastUpdatedTime(), 1000u);
    EXPECT_NEAR(group->getParticle(0).getAge(), 0.f, 1e-6f);
    system->OnAnimate(1012);
    EXPECT_EQ(system->getLastUpdatedTime(), 1012u);
    EXPECT_NEAR(group->getParticle(0).getAge(), 0.012f, 1e-6f);

    // The next call comes 988 ms after the last update, far beyond the interval, so the switch
    // alone can hold the update back.
    system->setAutoUpdateEnabled(false);
    system->OnAnimate(2000);
    EXPECT_EQ(system->getLastUpdatedTime(), 1012u);
    EXPECT_NEAR(group->getParticle(0).getAge(), 0.012f, 1e-6f);
}

TEST_F(BindingTest, InvisibleSystemUpdatesAboutOneCallInFourWithAllTheTime)
{
    // An interval of 0 turns no call away for coming too soon, which leaves the thinning of
    // invisible systems as the one reason for a skipped update.
    device_.scene()->setAnimationInterval(0.f);
    IRRSystem* system = MakeSystem();
    system->setVisible(false);
    Group* group = AddGroup(system, SPK::FLAG_NONE);
    group->addParticles(1, Vector3D(), Vector3D());
    group->flushAddedParticles();
    system->OnAnimate(1000);
    int updates = 0;
    for (irr::u32 call = 1; call <= 400; ++call)
    {
        const irr::u32 now = 1000 + call * 10;
        system->OnAnimate(now);
        // The stored time equals the current one exactly when this call went through, because the
        // time differs at each call.
        if (system->getLastUpdatedTime() == now)
            ++updates;
    }
    // One call in four gives about 100 updates out of 400. The bounds are wide enough that another
    // random sequence would hardly leave them.
    EXPECT_GT(updates, 60);
    EXPECT_LT(updates, 140);
    // Every update took the whole time since the last one, so the particle's age is the time to the last.
    EXPECT_NEAR(group->getParticle(0).getAge(), (system->getLastUpdatedTime() - 1000) * 0.001f, 1e-3f);
}

TEST_F(BindingTest, FigureAbove998AsksTheDriver)
{
    IRRSystem* system = MakeSystem();
    Group* group = AddGroup(system, SPK::FLAG_NONE);
    // The fixed rate stands in for the driver's figure. If 999 were used as it is, it would count
    // as above 30, give a single slice and leave the index at 1 instead of 2.
    SPK::IRR::SetFixedFrameRate(12); // three slices per cycle
    system->update(0.01f, 999.f);
    system->update(0.01f, 999.f);
    EXPECT_EQ(group->getSliceIndex(), 2);
    // At 120 a cycle has one slice, so the index is 1 after both calls. With the driver's 12 it
    // would have gone on to 3.
    system->update(0.01f, 120.f); // a figure of its own is passed on
    EXPECT_EQ(group->getSliceIndex(), 1);
    system->update(0.01f, 120.f);
    EXPECT_EQ(group->getSliceIndex(), 1);
    EXPECT_TRUE(system->hasFinished()); // no emitter, no particle
}

TEST_F(BindingTest, FrozenTransformKeepsTheLastRenderedPlace)
{
    IRRSystem* system = MakeSystem();
    system->setPosition(irr::core::vector3df(10.f, 0.f, 0.f));
    system->updateAbsolutePosition();
    // Rendering is what stores the transform, so one render has to come before freezing for there
    // to be a place to keep.
    system->render();
    EXPECT_EQ(system->getRenderTransform().getTranslation(), irr::core::vector3df(10.f, 0.f, 0.f));
    system->setTransformFrozen(true);
    system->setPosition(irr::core::vector3df(50.f, 0.f, 0.f));
    system->updateAbsolutePosition();
    // Without the freeze this render would take over the new X of 50.
    system->render();
    EXPECT_EQ(system->getRenderTransform().getTranslation(), irr::core::vector3df(10.f, 0.f, 0.f));
    // A world-transformed system draws with the identity and hands its node's transform to the kit.
    IRRSystem* world = MakeSystem(true);
    world->setPosition(irr::core::vector3df(0.f, 7.f, 0.f));
    world->updateAbsolutePosition();
    world->render();
    EXPECT_EQ(world->getRenderTransform(), irr::core::IdentityMatrix);
    EXPECT_EQ(world->getTransform().getTranslation(), irr::core::vector3df(0.f, 7.f, 0.f));
}

TEST_F(BindingTest, RegistryLetsGoOfTheNodeWithoutDeletingIt)
{
    // Created directly rather than through MakeSystem, since the test gives up the references
    // itself and TearDown would otherwise do so a second time.
    IRRSystem* system = SPK::IRR::CreateIRRSystem(device_.scene()->getRootSceneNode(), device_.scene(), false, -1.f);
    EXPECT_EQ(system->getReferenceCount(), 3); // ours, the parent's, the registry's
    Registry::instance().destroy(system);
    // Two of the three references are gone, the registry's and the parent's. The node still exists
    // because the test holds the last one, so it may still be asked for its parent.
    EXPECT_EQ(system->getReferenceCount(), 1);
    EXPECT_EQ(system->getParent(), nullptr);
    system->drop();
}

TEST_F(BindingTest, BufferCreationByIndexMode)
{
    // The log has to listen before the first buffer is requested, because the messages are counted
    // at the end.
    EngineLog log(device_.device);
    Model* model = Model::create();
    // The group only serves as an argument for the creator. It belongs to no system, so the end of
    // the test destroys it.
    Group* group = Group::create(model, 1);
    struct Case
    {
        int32_t mode;
        std::size_t particles;
        bool made;
        irr::video::E_INDEX_TYPE type;
    };
    // With four vertices per particle, 16383 particles need 65532 vertices, which 16-bit indices
    // can address, while 16384 need 65536 and are refused in mode 0. Mode 1 uses 32 bits even for
    // 10 particles, mode 2 switches width at that same boundary, and mode 5 is unknown and yields
    // no buffer.
    const Case cases[] = {{0, 16383, true, irr::video::EIT_16BIT},
                          {0, 16384, false, irr::video::EIT_16BIT},
                          {1, 10, true, irr::video::EIT_32BIT},
                          {2, 16383, true, irr::video::EIT_16BIT},
                          {2, 16384, true, irr::video::EIT_32BIT},
                          {5, 10, false, irr::video::EIT_16BIT}};
    for (const Case& c : cases)
    {
        SPK::IRR::IRRBufferCreator creator(device_.device, 4, 6, c.mode);
        SPK::Buffer* buffer = creator.createBuffer(c.particles, *group);
        ASSERT_EQ(buffer != nullptr, c.made) << c.mode << " " << c.particles;
        // A refused case has been fully checked by now and has no mesh buffer to look into.
        if (buffer == nullptr)
            continue;
        auto* made = static_cast<SPK::IRR::IRRBuffer*>(buffer);
        EXPECT_EQ(made->getMeshBuffer().getIndexType(), c.type);
        EXPECT_EQ(made->getMeshBuffer().getVertexCount(), c.particles * 4);
        EXPECT_EQ(made->getMeshBuffer().getIndexCount(), c.particles * 6);
        // The creator was called directly, so no group stores the buffer and the test has to
        // delete it.
        delete buffer;
    }
    // Among the cases one is too large for its mode and one has an unknown mode, so each message
    // must appear exactly once.
    EXPECT_EQ(log.Count(irr::ELL_WARNING,
                        "Unable to create particle buffer using 16bits indices : too many particles\n"),
              1);
    EXPECT_EQ(log.Count(irr::ELL_INFORMATION, "Unknown index mode !\n"), 1);
    Registry::instance().destroy(group);
}

TEST_F(BindingTest, BlendingPacksTheMaterialParameter)
{
    IRRQuadRenderer* renderer = IRRQuadRenderer::create(device_.device);
    const auto packed = [&] {
        uint32_t bits = 0;
        // The engine keeps the blend factors as a bit pattern inside a float. Copying the bytes
        // preserves that pattern, whereas converting the float to an integer would lose it.
        std::memcpy(&bits, &renderer->getMaterial().MaterialTypeParam, sizeof bits);
        return bits;
    };
    EXPECT_EQ(renderer->getMaterial().MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
    EXPECT_EQ(packed(), 0x110u);
    // Modes 3 and 7 share one packing. Mode 0 comes last to show that the initial packing returns
    // after others have been set.
    const std::pair<int, uint32_t> cases[] = {{1, 0x3161u}, {2, 0x3167u}, {3, 0x3117u}, {7, 0x3117u}, {0, 0x110u}};
    for (const auto& [mode, bits] : cases)
    {
        renderer->setBlending(mode);
        EXPECT_EQ(packed(), bits) << mode;
    }
    Registry::instance().destroy(renderer);
}

// The four vertices of particle i in the group's quad buffer.
const irr::video::S3DVertex* Quad(const Group& group, std::size_t i)
{
    // The group stores its buffers by name under a base type. The cast holds because the quad
    // renderer's buffer is an IRRBuffer, and each particle takes four consecutive vertices in it.
    auto* buffer = static_cast<SPK::IRR::IRRBuffer*>(group.getBuffer(SPK::IRR::kQuadRendererBufferName));
    return static_cast<const irr::video::S3DVertex*>(buffer->getMeshBuffer().getVertexBuffer().pointer()) + i * 4;
}

TEST_F(BindingTest, QuadsCarryPackedColoursAndOnlyActiveParticlesAreDrawn)
{
    IRRSystem* system = MakeSystem();
    Group* group = AddGroup(system, SPK::FLAG_NONE);
    group->addParticles(2, Vector3D(1.f, 2.f, 3.f), Vector3D());
    group->flushAddedParticles();
    // Red 1 becomes FF, green 0.5 becomes 127.5 and is cut to 7F, and blue 0 becomes 00. Alpha is
    // left alone and comes out as FF.
    group->getParticle(0).setParamCurrentValue(SPK::PARAM_RED, 1.f);
    group->getParticle(0).setParamCurrentValue(SPK::PARAM_GREEN, 0.5f);
    group->getParticle(0).setParamCurrentValue(SPK::PARAM_BLUE, 0.f);
    system->render();
    EXPECT_EQ(group->getParticle(0).getPackedColor(), 0xFFFF7F00u);
    EXPECT_TRUE(group->getParticle(0).isColorValid());
    EXPECT_EQ(Quad(*group, 0)[2].Color.color, 0xFFFF7F00u);
    auto* buffer = static_cast<SPK::IRR::IRRBuffer*>(group->getBuffer(SPK::IRR::kQuadRendererBufferName));
    // The buffer has room for 16 particles, but the two active ones need just 2 * 4 vertices and 2
    // * 6 indices.
    EXPECT_EQ(buffer->getMeshBuffer().getVertexCountToDraw(), 8u);
    EXPECT_EQ(buffer->getMeshBuffer().getIndexCountToDraw(), 12u);
    // The quad is centred on the particle.
    const irr::video::S3DVertex* quad = Quad(*group, 0);
    // Vertices 0 and 2 are opposite corners, so their midpoint is the centre of the quad whatever
    // its size.
    EXPECT_TRUE(((quad[0].Pos + quad[2].Pos) * 0.5f).equals(irr::core::vector3df(1.f, 2.f, 3.f), 1e-4f));
    // A stored colour is reused until the particle's colour changes.
    group->getParticle(0).setPackedColor(0x12345678u);
    // The stored value matches none of the particle's channels, so it can reach the vertices only
    // by being reused, not by being packed afresh.
    system->render();
    EXPECT_EQ(Quad(*group, 0)[0].Color.color, 0x12345678u);
}

TEST_F(BindingTest, UntexturedRenderLeavesTheLayerTextureAsItWas)
{
    IRRSystem* system = MakeSystem();
    Group* group = AddGroup(system, SPK::FLAG_NONE);
    group->addParticles(1, Vector3D(), Vector3D());
    group->flushAddedParticles();
    irr::video::ITexture* texture =
        device_.driver()->addTexture(irr::core::dimension2du(4, 4), "spk-layer", irr::video::ECF_A8R8G8B8);
    renderer_->setTexture(texture);
    renderer_->setTexturingMode(SPK::TEXTURE_NONE);
    // Counted after the texture was set, so a difference later can come only from rendering, for
    // instance from a reference taken and not given back.
    const irr::s32 references = texture->getReferenceCount();
    system->render();
    EXPECT_EQ(renderer_->getTexture(), texture);
    EXPECT_EQ(texture->getReferenceCount(), references);
}

TEST_F(BindingTest, AtlasCellsFromTheTextureIndex)
{
    IRRSystem* system = MakeSystem();
    Group* group = AddGroup(system, SPK::FLAG_TEXTURE_INDEX);
    renderer_->setTexturingMode(SPK::TEXTURE_2D);
    renderer_->setAtlasDimensions(4, 2);
    group->addParticles(1, Vector3D(), Vector3D());
    group->flushAddedParticles();
    group->getParticle(0).setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, 6.7f); // column 2, row 1
    system->render();
    const irr::video::S3DVertex* quad = Quad(*group, 0);
    // The index 6.7 is cut to cell 6. With four columns that is column 6 % 4 = 2 and row 6 / 4 =
    // 1, so U runs from 2/4 to 3/4 and V from 1/2 to 2/2. These fractions are exact in a float,
    // which allows comparing for equality.
    EXPECT_EQ(quad[0].TCoords, irr::core::vector2df(0.5f, 0.5f));
    EXPECT_EQ(quad[2].TCoords, irr::core::vector2df(0.75f, 1.f));
}

TEST_F(BindingTest, TableSine)
{
    EXPECT_EQ(SPK::IRR::TableSine(0.f), 0.f);
    for (float x : {0.3f, 1.f, 2.5f, 4.f, 100.f})
    {
        // Negating the argument must flip the sign exactly, while the value itself may be off by
        // up to 0.01, the price of a table. The argument 100 lies many periods out and checks the
        // wrapping.
        EXPECT_EQ(SPK::IRR::TableSine(-x), -SPK::IRR::TableSine(x)) << x;
        EXPECT_NEAR(SPK::IRR::TableSine(x), std::sin(x), 0.01f) << x;
    }
}

TEST_F(BindingTest, RotationIsReusedWithinTheToleranceAtSixtyAndBelow)
{
    IRRSystem* system = MakeSystem();
    Group* group = AddGroup(system, SPK::FLAG_ANGLE);
    group->addParticles(2, Vector3D(), Vector3D());
    group->flushAddedParticles();
    // Both particles share position and size, so this edge of their quads is equal exactly when
    // both were drawn with the same rotation.
    const auto sideOf = [&](std::size_t i) {
        const irr::video::S3DVertex* quad = Quad(*group, i);
        return quad[0].Pos - quad[1].Pos;
    };
    // Angles far apart from any earlier render, then two within 0.01 of each other.
    struct Case
    {
        int32_t frameRate;
        float angle;
        bool shared;
    };
    // At 50 the second angle, 1.905, is close enough to 1.9 to take over its rotation. At 61 reuse
    // is off, so 2.905 gets its own. The two cases lie a whole unit apart, so neither can profit
    // from the other's angle.
    for (const Case& c : {Case{50, 1.9f, true}, Case{61, 2.9f, false}})
    {
        SPK::IRR::SetFixedFrameRate(c.frameRate);
        group->getParticle(0).setParamCurrentValue(SPK::PARAM_ANGLE, c.angle);
        group->getParticle(1).setParamCurrentValue(SPK::PARAM_ANGLE, c.angle + 0.005f);
        system->render();
        EXPECT_EQ(sideOf(0) == sideOf(1), c.shared) << c.frameRate;
    }
}

} // namespace
