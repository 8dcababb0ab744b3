// The buff node's pulse and live count, the shield bar's timing and colours, and the light manager's choice
// of lights per mesh node.
#include "effects/buff_node.h"
#include "effects/explosion_particle_node.h"
#include "effects/light_manager.h"
#include "effects/shield_node.h"
#include "support/fake_video_driver.h"
#include "support/null_device.h"
#include "support/scene_over_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using irr::core::vector3df;

TEST(BuffNode, PulsesToAPeakOf254ScaledByTheDetectionAndCountsLiveNodes)
{
    NullDevice device;
    const int32_t before = CBuffSceneNode::LiveCount();
    auto* node = new CBuffSceneNode(device.scene()->getRootSceneNode(), device.scene());
    EXPECT_EQ(CBuffSceneNode::LiveCount(), before + 1);
    node->drop();

    // A null texture adds nothing.
    node->AddBuffBillboard(nullptr, irr::video::SColor(0xFFFF0000), vector3df(0, 0, 0));
    EXPECT_TRUE(node->getChildren().empty());
    irr::video::ITexture* texture = device.driver()->addTexture({4, 4}, "buff");
    node->AddBuffBillboard(texture, irr::video::SColor(0xFFFF0000), vector3df(3, 0, 0));
    ASSERT_EQ(node->getChildren().size(), 1u);
    irr::scene::ISceneNode* billboard = *node->getChildren().begin();
    EXPECT_EQ(billboard->getMaterial(0).EmissiveColor.color, 0xFFFF0000u);

    EXPECT_EQ(node->Pulse(1000), 0u);   // m = 0, rising
    EXPECT_EQ(node->Pulse(1999), 254u); // just before the second ends
    EXPECT_EQ(billboard->getMaterial(0).DiffuseColor.getAlpha(), 254u);
    EXPECT_EQ(node->Pulse(2000), 255u); // falling now: v = 1000
    EXPECT_FALSE(node->PulseRising());
    node->SetFade(0.5f);
    EXPECT_EQ(node->Pulse(2999), 4u); // falling: v = 1
    EXPECT_EQ(node->Pulse(3000), 0u); // rising again
    EXPECT_EQ(node->Pulse(3999), 127u);
    node->SetFade(0.0f);
    EXPECT_EQ(node->Pulse(3500), 0u);

    EXPECT_FALSE(node->ShowsMasks(1, 2));
    node->SetMasks(1, 2);
    EXPECT_TRUE(node->ShowsMasks(1, 2));
    node->ClearIcons();
    EXPECT_TRUE(node->getChildren().empty());
    node->remove();
    EXPECT_EQ(CBuffSceneNode::LiveCount(), before);
}

TEST(ShieldBar, ShowsForTwoSecondsRedBelowAThirdInTheRelationColour)
{
    CShieldSceneNode::Look look;
    ASSERT_TRUE(CShieldSceneNode::LookAt(2000, 0.0, 1, look));
    EXPECT_EQ(look.fade, 0.0f);
    EXPECT_EQ(look.background.color, 0x00FF0000u);
    EXPECT_FALSE(CShieldSceneNode::LookAt(2001, 0.0, 1, look));

    struct Case
    {
        double fraction;
        uint8_t relation;
        uint32_t background;
        uint32_t fill;
    };
    for (const Case& c : {Case{0.0, 1, 0xFFFF0000u, 0xFFD2CC70u}, Case{1.0 / 3.0, 2, 0xFF000000u, 0xFF70D270u},
                          Case{0.5, 3, 0xFF000000u, 0xFF70D270u}, Case{0.25, 0, 0xFF3F0000u, 0xFFFF70D1u}})
    {
        ASSERT_TRUE(CShieldSceneNode::LookAt(0, c.fraction, c.relation, look));
        EXPECT_EQ(look.background.color, c.background) << c.fraction;
        EXPECT_EQ(look.fill.color, c.fill) << int(c.relation);
    }
    ASSERT_TRUE(CShieldSceneNode::LookAt(1000, 1.0, 2, look));
    EXPECT_EQ(look.fill.getAlpha(), 127u);
}

struct LightScene
{
    irr::scene::ILightSceneNode* Add(const vector3df& at, float radius, bool directional = false)
    {
        irr::scene::ISceneManager* scene = device.scene();
        irr::scene::ILightSceneNode* light =
            scene->addLightSceneNode(scene->getRootSceneNode(), at, {1, 1, 1, 1}, radius);
        if (directional)
            light->setLightType(irr::video::ELT_DIRECTIONAL);
        light->updateAbsolutePosition();
        lights.push_back(light);
        return light;
    }
    std::vector<bool> On() const
    {
        std::vector<bool> on;
        for (irr::u32 i = 0; i < lights.size(); ++i)
            on.push_back(lights[i]->isVisible());
        return on;
    }

    NullDevice device;
    irr::core::array<irr::scene::ISceneNode*> lights;
    irr::scene::IMeshSceneNode* mesh = AddMeshNode(device.scene());

    static irr::scene::IMeshSceneNode* AddMeshNode(irr::scene::ISceneManager* scene)
    {
        irr::scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh();
        irr::scene::IMeshSceneNode* node = scene->addMeshSceneNode(cube, scene->getRootSceneNode());
        cube->drop();
        return node;
    }
};

TEST(LightManager, TurnsOnTheNearestLightsInReachUpToTheMaximum)
{
    LightScene s;
    s.Add({50, 0, 0}, 100);      // in reach, second by distance
    s.Add({300, 0, 0}, 100);     // out of reach
    s.Add({0, 0, 0}, 0, true);   // directional: last in the order, never out of reach
    s.Add({-10, 0, 0}, 100);     // nearest
    s.Add({0, 50, 0}, 100);      // as far as the first: after it by index
    CQVLightManager manager(s.device.device, 2);
    manager.OnPreRender(s.lights);
    manager.OnNodePreRender(s.mesh);
    EXPECT_EQ(s.On(), (std::vector<bool>{true, false, false, true, false}));
    manager.SetMaxLights(4);
    manager.OnNodePreRender(s.mesh);
    EXPECT_EQ(s.On(), (std::vector<bool>{true, false, true, true, true}));

    // Other nodes keep what the last mesh left; after the frame every light is on again.
    manager.SetMaxLights(1);
    manager.OnNodePreRender(s.device.scene()->addBillboardSceneNode(s.device.scene()->getRootSceneNode()));
    EXPECT_EQ(s.On(), (std::vector<bool>{true, false, true, true, true}));
    manager.OnPostRender();
    EXPECT_EQ(s.On(), (std::vector<bool>(5, true)));

    // Disabled: no light is touched.
    EXPECT_TRUE(manager.SetLightsEnabled(false));
    manager.OnNodePreRender(s.mesh);
    s.lights[0]->setVisible(false);
    manager.OnPostRender();
    EXPECT_EQ(s.On(), (std::vector<bool>{false, true, true, true, true}));
}

TEST(LightManager, ChoosesTheNearestOfManyAndBreaksFloatTiesByIndex)
{
    // 30 lights at shuffled distances 10, 20, ... 300 from the mesh: the 8 nearest are on.
    LightScene s;
    std::vector<int> rank;
    for (int i = 0; i < 30; ++i)
        rank.push_back((i * 7) % 30);
    for (int r : rank)
        s.Add({10.0f * static_cast<float>(r + 1), 0, 0}, 1000);
    CQVLightManager manager(s.device.device, 8);
    manager.OnPreRender(s.lights);
    manager.OnNodePreRender(s.mesh);
    for (size_t i = 0; i < rank.size(); ++i)
        EXPECT_EQ(s.On()[i], rank[i] < 8) << "light " << i << " of rank " << rank[i];

    // Far off, the index no longer changes a float key: the earlier light still comes first.
    LightScene far;
    far.Add({0, 10000, 0}, 20000);
    far.Add({10000, 0, 0}, 20000);
    far.Add({0, 0, 10000}, 20000);
    CQVLightManager one(far.device.device, 1);
    one.OnPreRender(far.lights);
    one.OnNodePreRender(far.mesh);
    EXPECT_EQ(far.On(), (std::vector<bool>{true, false, false}));
}

// The lights each mesh position should get: every light in reach by the plain rule, nearest first, ties by
// index, up to the maximum, with the directional ones last.
std::vector<bool> NearestInReach(const LightScene& s, const vector3df& at, size_t maximum)
{
    std::vector<std::pair<float, irr::u32>> keys;
    for (irr::u32 k = 0; k < s.lights.size(); ++k)
    {
        auto* light = static_cast<irr::scene::ILightSceneNode*>(s.lights[k]);
        if (light->getLightType() == irr::video::ELT_DIRECTIONAL)
        {
            keys.push_back({std::numeric_limits<float>::max(), k});
            continue;
        }
        const vector3df d = light->getAbsolutePosition() - at;
        const float key = d.X * d.X + d.Y * d.Y + d.Z * d.Z + static_cast<float>(k);
        if (light->getRadius() * light->getRadius() > key)
            keys.push_back({key, k});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<bool> on(s.lights.size(), false);
    for (size_t i = 0; i < keys.size() && i < maximum; ++i)
        on[keys[i].second] = true;
    return on;
}

TEST(LightManager, MatchesThePlainRuleWhileLightsMoveAndTheListChanges)
{
    // Lights on a plane with radii from 10 to 130 and a few at one x, meshes among and beyond them; between
    // frames the lights drift past each other, one leaves x for infinity and two lights join the list.
    LightScene s;
    for (int i = 0; i < 41; ++i)
        s.Add({static_cast<float>((i * 37) % 300) - 150.0f, static_cast<float>((i * 53) % 200) - 100.0f, 0},
              10.0f + static_cast<float>((i * 29) % 120));
    for (int i = 0; i < 3; ++i)
        s.Add({20.0f, static_cast<float>(i) * 5.0f, 3.0f}, 60.0f);
    s.Add({0, 0, 0}, 0, true);
    CQVLightManager manager(s.device.device, 8);
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE(frame);
        manager.OnPreRender(s.lights);
        for (int m = 0; m < 25; ++m)
        {
            const vector3df at(static_cast<float>(m % 5) * 90.0f - 200.0f, static_cast<float>(m / 5) * 60.0f - 130.0f,
                               static_cast<float>(m % 3) * 10.0f);
            s.mesh->setPosition(at);
            s.mesh->updateAbsolutePosition();
            manager.OnNodePreRender(s.mesh);
            ASSERT_EQ(s.On(), NearestInReach(s, at, 8)) << "mesh at " << at.X << ", " << at.Y;
        }
        manager.OnPostRender();
        for (irr::u32 k = 0; k < s.lights.size(); ++k)
        {
            s.lights[k]->setPosition(s.lights[k]->getPosition() + vector3df(k % 2 ? 35.0f : -35.0f, 0, 0));
            s.lights[k]->updateAbsolutePosition();
        }
        if (frame == 1)
        {
            s.lights[5]->setPosition({std::numeric_limits<float>::infinity(), 0, 0});
            s.lights[5]->updateAbsolutePosition();
            s.Add({-30, 10, 0}, 90);
            s.Add({-30, 10, 0}, 90);
        }
    }

    // Four lights of one block, the first far off in x: the others still reach a mesh among them.
    LightScene wide;
    for (float x : {-500.0f, 0.0f, 1.0f, 2.0f})
        wide.Add({x, 0, 0}, 100);
    CQVLightManager four(wide.device.device, 8);
    wide.mesh->setPosition({1, 0, 0});
    wide.mesh->updateAbsolutePosition();
    four.OnPreRender(wide.lights);
    four.OnNodePreRender(wide.mesh);
    EXPECT_EQ(wide.On(), (std::vector<bool>{false, true, true, true}));

    // Room for one light, and a light whose key ties the chosen one's in float: the nearer light of the
    // next block still takes its place.
    LightScene tie;
    tie.Add({0, 10, 0}, 20);   // key 100
    tie.Add({1, 7, 7}, 20);    // 99 + its index 1: also 100, after the first
    tie.Add({2, 0, 0}, 1);     // out of reach
    tie.Add({3, 0, 0}, 1);     // out of reach
    tie.Add({5, 5, 0}, 20);    // 50 + 4, in the next block
    CQVLightManager one(tie.device.device, 1);
    tie.mesh->setPosition({0, 0, 0});
    tie.mesh->updateAbsolutePosition();
    one.OnPreRender(tie.lights);
    one.OnNodePreRender(tie.mesh);
    EXPECT_EQ(tie.On(), NearestInReach(tie, {0, 0, 0}, 1));
    EXPECT_EQ(tie.On(), (std::vector<bool>{false, false, false, false, true}));
}

TEST(LightManager, SwitchesTheDriverLightsOfTheDrawnLights)
{
    // Keeps the state of each dynamic light the scene's lights were given.
    struct LightDriver : FakeVideoDriver
    {
        std::vector<bool> on;
        irr::s32 addDynamicLight(const irr::video::SLight&) override
        {
            on.push_back(false);
            return static_cast<irr::s32>(on.size() - 1);
        }
        void turnLightOn(irr::s32 index, bool turnOn) override { on.at(static_cast<size_t>(index)) = turnOn; }
    };
    NullDevice device;
    LightDriver driver;
    irr::scene::ISceneManager* scene = CreateSceneOver(&driver, device.device->getFileSystem());
    irr::core::array<irr::scene::ISceneNode*> lights;
    for (float x : {30.0f, 10.0f, 20.0f})
    {
        lights.push_back(scene->addLightSceneNode(scene->getRootSceneNode(), {x, 0, 0}, {1, 1, 1, 1}, 100));
        lights.getLast()->updateAbsolutePosition();
        lights.getLast()->render();
    }
    ASSERT_EQ(driver.on, (std::vector<bool>(3, true)));
    CQVLightManager manager(device.device, 2);
    manager.OnPreRender(lights);
    manager.OnNodePreRender(LightScene::AddMeshNode(scene));
    EXPECT_EQ(driver.on, (std::vector<bool>{false, true, true}));
    manager.OnPostRender();
    EXPECT_EQ(driver.on, (std::vector<bool>(3, true)));
    scene->drop();
}

TEST(LightManager, TheMaximumFollowsTheGraphicsLevelAndTheLightingDetail)
{
    struct Case
    {
        int32_t level;
        float factor;
        irr::u32 limit;
    };
    for (const Case& c : {Case{3, 0.0f, 8}, Case{0, 0.0f, 4}, Case{1, 0.3f, 4}, Case{0, 0.3f, 2}, Case{2, 0.6f, 1},
                          Case{2, 1.0f, 0}})
        EXPECT_EQ(LightLimit(c.level, c.factor), c.limit) << c.level << " " << c.factor;
}

TEST(ExplosionParticles, CountsBySizeByteAndLevelWithTheDamageColour)
{
    struct Case
    {
        int8_t h;
        int32_t level;
        float count;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{0, 2, 10}, Case{10, 3, 38}, Case{10, 1, 9}, Case{-12, 3, 0},
                          Case{-100, 2, 0}})
        EXPECT_EQ(effects::ExplosionLook(0, c.h, c.level).count, c.count) << int(c.h) << " at " << c.level;
    const effects::ExplosionParticleLook zero = effects::ExplosionLook(1, 0, 0);
    EXPECT_EQ(zero.startSizeMax, 20.0f);
    EXPECT_EQ(zero.startSizeMin, 15.0f);
    EXPECT_EQ(zero.blue, 203);
    EXPECT_EQ(effects::ExplosionLook(0, -12, 0).speed, 8.0f);
    // Outside the table: the Physical colour.
    for (const int8_t type : {int8_t(10), int8_t(-1)})
    {
        const effects::ExplosionParticleLook look = effects::ExplosionLook(type, 0, 0);
        EXPECT_EQ(look.red, 174);
        EXPECT_EQ(look.green, 119);
    }
}

} // namespace
