// The background star field on the engine's null driver: generation, recycling as the focus moves, and
// the rebuild rules (detail factor, scheduling, enabling, size).
#include "effects/star_field.h"

#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "support/null_device.h"

#include <EngineHooks.h>
#include <ICameraSceneNode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using irr::core::vector3df;
using irr::video::SColor;
using effects::kStarFieldDetailEntry;

// Depth of the star box: it reaches from 4000 to 100 units below the focus on Z.
constexpr float kDepthExtent = 3900.f;

// Where the tests put the focus when they choose it.
vector3df chosenFocus;
// While this is false the focus hook declines and the field follows the camera. The hooks set in
// SetUp capture nothing, so they exchange data with the tests through these variables.
bool focusChosen = false;
std::vector<bool> perspectiveCalls;
int32_t graphicsLevel = 0;

// Fixture that replaces the star field's global hooks with stubs and puts the saved ones back
// afterwards, so that no test leaves its settings to the next.
class StarFieldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are saved before the stubs go in; saving later would make TearDown restore the
        // stubs.
        savedHooks_ = effects::GetStarFieldHooks();
        savedPerspective_ = irr::hooks::Hooks.DoPerspective;
        savedServices_ = GetSobServices();
        focusChosen = false;
        perspectiveCalls.clear();
        graphicsLevel = 0;
        effects::GetStarFieldHooks() = {[](vector3df& point)
                                        {
                                            point = chosenFocus;
                                            return focusChosen;
                                        }};
        irr::hooks::setPerspectiveHook([](bool perspective) { perspectiveCalls.push_back(perspective); });
        GetSobServices().effectsDetailLevel = [] { return graphicsLevel; };
        // The new camera becomes the scene's active one, which is where a rebuilt field attaches
        // itself.
        camera_ = device_.scene()->addCameraSceneNode(device_.scene()->getRootSceneNode());
        effects::SetStarFieldSceneManager(device_.scene());
        effects::EnableStarField();
    }

    void TearDown() override
    {
        // The field is released first, while the scene and the stub hooks it works with are still
        // in place.
        effects::ReleaseStarField();
        SetLagKillerOverride(kStarFieldDetailEntry, -1.f);
        effects::GetStarFieldHooks() = savedHooks_;
        irr::hooks::Hooks.DoPerspective = savedPerspective_;
        GetSobServices() = savedServices_;
    }

    // Rebuilds at once rather than scheduling. The reference lasts until the next rebuild or
    // release unless the caller grabs the node.
    effects::StarFieldSceneNode& Build(SColor colour = SColor(0xFFFFFFFF))
    {
        effects::RebuildStarField(true, colour);
        effects::StarFieldSceneNode* field = effects::CurrentStarField();
        EXPECT_NE(field, nullptr);
        return *field;
    }

    void MoveCamera(const vector3df& position)
    {
        camera_->setPosition(position);
        // Brings the absolute position up to date at once, since no frame is drawn here that would
        // do it.
        camera_->updateAbsolutePosition();
    }

    NullDevice device_;
    irr::scene::ICameraSceneNode* camera_ = nullptr;

private:
    effects::StarFieldHooks savedHooks_;
    irr::hooks::PerspectiveHook savedPerspective_ = nullptr;
    SobServices savedServices_;
};

// The faces count as inside, which the test with stars lying exactly on the top face relies on.
bool InBox(const vector3df& p, const vector3df& focus)
{
    return p.X >= focus.X - 6000.f && p.X <= focus.X + 6000.f && p.Y >= focus.Y - 4000.f &&
           p.Y <= focus.Y + 4000.f && p.Z >= focus.Z - 4000.f && p.Z <= focus.Z - 100.f;
}

// Blends a colour channel from the floor at g = 0 to its full value at g = 1. For example, 128
// with g = 0.5 and a floor of 34 gives 64 + 17 = 81.
irr::u32 Channel(irr::u32 value, float g, float floor)
{
    return static_cast<irr::u32>(std::lround(value * g + floor * (1.f - g)));
}

TEST_F(StarFieldTest, StarsFillTheBoxUnderTheCameraDarkerWithDepth)
{
    // The camera moves before the field is built, because the first focus is taken from it during
    // the build.
    MoveCamera({100.f, 200.f, 300.f});
    const SColor colour(200, 100, 50, 250);
    effects::StarFieldSceneNode& field = Build(colour);

    EXPECT_EQ(field.getParent(), camera_);
    EXPECT_EQ(field.getRotation(), vector3df(-20.f, 0.f, 0.f));
    EXPECT_EQ(field.getMaterialCount(), 2u);
    EXPECT_TRUE(field.getMaterial(1).PointCloud);
    EXPECT_EQ(field.getMaterial(1).MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
    ASSERT_EQ(field.StarCount(), effects::kStarCount);
    EXPECT_EQ(field.Focus(), vector3df(100.f, 200.f, 300.f));

    int topLayer = 0;
    for (uint32_t i = 0; i < field.StarCount(); ++i)
    {
        const irr::video::S3DVertex& star = field.Star(i);
        ASSERT_TRUE(InBox(star.Pos, field.Focus())) << i;
        // Height above the bottom face. A star in the brightest layer has Z = 150, so its depth is
        // 3850 and its g about 0.99.
        const float depth = star.Pos.Z - (300.f - 4000.f);
        if (std::fabs(star.Pos.Z - (300.f - 150.f)) < 0.01f)
            ++topLayer;
        // Deep stars dark, near ones bright: every channel, alpha included, times depth / 3900.
        const float g = depth / kDepthExtent;
        // One step of tolerance allows for a different rounding in the field's own calculation.
        EXPECT_NEAR(star.Color.getAlpha(), Channel(200, g, 0.f), 1u) << i;
        EXPECT_NEAR(star.Color.getBlue(), Channel(250, g, 0.f), 1u) << i;
    }
    // 24 of 50 residues put a star into the brightest layer, 50 units inside the top face.
    EXPECT_NEAR(topLayer, 3000 * 24 / 50, 150);
}

TEST_F(StarFieldTest, SizeFollowsTheDetailFactorAndTheGraphicsLevel)
{
    struct Case
    {
        float factor;
        int32_t level;
        uint32_t stars;
    };
    // The base of 3000 stars doubles at level 1 and also at level 3, and is then scaled by one
    // minus the factor: 0.5 at level 3 gives 6000 * 0.5 = 3000. A factor as small as 0.005 has no
    // effect, or the count would be 2985.
    for (const Case& c : {Case{0.f, 0, 3000}, Case{0.f, 1, 6000}, Case{0.005f, 0, 3000}, Case{0.5f, 0, 1500},
                          Case{0.5f, 3, 3000}, Case{0.95f, 0, 150}})
    {
        // Factor and level are read during the rebuild, so both must be set before it.
        SetLagKillerOverride(kStarFieldDetailEntry, c.factor);
        graphicsLevel = c.level;
        EXPECT_EQ(Build().StarCount(), c.stars) << c.factor << " " << c.level;
    }
}

TEST_F(StarFieldTest, AFactorAbove0Point99NeitherRebuildsNorSchedules)
{
    effects::StarFieldSceneNode* old = &Build();
    SetLagKillerOverride(kStarFieldDetailEntry, 0.995f);
    // Both ways of asking are tried, at once and scheduled. The old node must stay current and
    // nothing may be left waiting for a later frame.
    effects::RebuildStarField(true, SColor(0xFF0000FF));
    effects::RebuildStarField(false, SColor(0xFF0000FF));
    EXPECT_EQ(effects::CurrentStarField(), old);
    EXPECT_FALSE(effects::StarFieldRebuildPending());
}

TEST_F(StarFieldTest, AFactorAbove0Point9BuildsButDrawsNothing)
{
    SetLagKillerOverride(kStarFieldDetailEntry, 0.95f);
    effects::StarFieldSceneNode& field = Build();
    // At 0.95 the node exists, but render returns before it touches the perspective, so the hook
    // records nothing.
    field.render();
    EXPECT_TRUE(perspectiveCalls.empty());

    // The limit itself still draws. No rebuild is needed in between, since render reads the factor
    // each time.
    SetLagKillerOverride(kStarFieldDetailEntry, 0.9f);
    field.render();
    // Drawing switches the perspective on first and off again at the end, so one drawn frame
    // records exactly this pair. The hidden field below adds no further call.
    EXPECT_EQ(perspectiveCalls, (std::vector<bool>{true, false}));
    field.setVisible(false);
    field.render();
    EXPECT_EQ(perspectiveCalls.size(), 2u);
}

TEST_F(StarFieldTest, AScheduledRebuildHappensAtTheNextFrameWithTheLastColour)
{
    effects::StarFieldSceneNode* old = &Build();
    // Two requests before the next frame merge into one rebuild, and the later colour replaces the
    // earlier one.
    effects::RebuildStarField(false, SColor(0xFF102030));
    effects::RebuildStarField(false, SColor(0xFF405060));
    EXPECT_TRUE(effects::StarFieldRebuildPending());
    EXPECT_EQ(effects::CurrentStarField(), old);

    // Called by hand here in place of the next frame. Until then the old field stays in use.
    effects::RunPendingStarFieldRebuild();
    EXPECT_FALSE(effects::StarFieldRebuildPending());
    ASSERT_NE(effects::CurrentStarField(), nullptr);
    EXPECT_EQ(effects::CurrentStarField()->Colour(), SColor(0xFF405060));
    // The old field left the camera.
    EXPECT_EQ(camera_->getChildren().size(), 1u);
}

TEST_F(StarFieldTest, NothingIsMadeBeforeStarsAreEnabledOrWithoutAScene)
{
    // Releasing undoes the enabling done in SetUp. The scene is then set again, so that the
    // missing enabling is the only thing that stops the rebuild.
    effects::ReleaseStarField();
    effects::SetStarFieldSceneManager(device_.scene());
    effects::RebuildStarField(true, SColor(0xFFFFFFFF));
    EXPECT_EQ(effects::CurrentStarField(), nullptr);

    effects::EnableStarField();
    // Now the other way round: stars are enabled, but there is no scene to create the node in.
    effects::SetStarFieldSceneManager(nullptr);
    effects::RebuildStarField(true, SColor(0xFFFFFFFF));
    EXPECT_EQ(effects::CurrentStarField(), nullptr);
}

TEST_F(StarFieldTest, AFieldMadeWithoutACameraIsLetGoAtTheNextRebuild)
{
    device_.scene()->setActiveCamera(nullptr);
    effects::StarFieldSceneNode& field = Build();
    EXPECT_EQ(field.getParent(), nullptr);
    // The extra reference keeps the node alive through the rebuild, so its count can still be
    // read. A count of 1 then means that the star field has given up its own, even though no
    // parent was there to remove the node from.
    field.grab();
    effects::RebuildStarField(true, SColor(0xFFFFFFFF));
    EXPECT_EQ(field.getReferenceCount(), 1);
    field.drop();
}

TEST_F(StarFieldTest, StarsLeftBehindAreRecycled300AFrameTowardsAFaintGrey)
{
    const SColor colour(0xFF8040C0);
    effects::StarFieldSceneNode& field = Build(colour);
    // The old box spans X from -6000 to 6000 and the new one from 14000 to 26000. They do not
    // overlap, so each star now lies outside.
    MoveCamera({20000.f, 0.f, 0.f});

    field.OnAnimate(0);
    EXPECT_EQ(field.Focus(), vector3df(20000.f, 0.f, 0.f));
    for (uint32_t i = 0; i < field.StarCount(); ++i)
        ASSERT_EQ(InBox(field.Star(i).Pos, field.Focus()), i < effects::kStarsRecycledPerFrame) << i;
    for (uint32_t i = 0; i < effects::kStarsRecycledPerFrame; ++i)
    {
        const irr::video::S3DVertex& star = field.Star(i);
        // The focus has Z = 0, so the bottom face is at -4000 and this is the same depth fraction
        // as in the build test.
        const float g = (star.Pos.Z + 4000.f) / kDepthExtent;
        // Recycled stars fade towards 0x22 with depth, where stars from the initial build fade
        // towards 0.
        EXPECT_NEAR(star.Color.getAlpha(), Channel(0xFF, g, 0x22), 1u) << i;
        EXPECT_NEAR(star.Color.getRed(), Channel(0x80, g, 0x22), 1u) << i;
        EXPECT_NEAR(star.Color.getGreen(), Channel(0x40, g, 0x22), 1u) << i;
    }

    // Ten frames in all bring every star back; the cursor then starts again at the first star.
    for (int frame = 1; frame < 10; ++frame)
        field.OnAnimate(0);
    // One frame ran before the loop and nine in it: 10 * 300 covers the 3000 stars exactly once.
    for (uint32_t i = 0; i < field.StarCount(); ++i)
        ASSERT_TRUE(InBox(field.Star(i).Pos, field.Focus())) << i;
}

TEST_F(StarFieldTest, TheFocusHookLeadsTheBoxAndAStarOnAFaceStays)
{
    chosenFocus = {0.f, 5000.f, 0.f};
    focusChosen = true;
    effects::StarFieldSceneNode& field = Build();
    EXPECT_EQ(field.Focus(), chosenFocus);
    // Holds the places of the first 600 stars, enough for the two frames below, which examine 300
    // each.
    std::vector<vector3df> before;
    for (uint32_t i = 0; i < 2 * effects::kStarsRecycledPerFrame; ++i)
        before.push_back(field.Star(i).Pos);

    // The box's top face runs through the brightest layer: those stars stay; only stars above the face move.
    chosenFocus.Z = -50.f;
    // The focus moved down by 50, so the top face went from -100 to -150, exactly where the
    // brightest layer lies.
    field.OnAnimate(0);
    int onFace = 0;
    for (uint32_t i = 0; i < effects::kStarsRecycledPerFrame; ++i)
    {
        // A star moves if and only if it was above the face. Equality with -150 must count as
        // inside, or the whole layer would be placed again.
        EXPECT_EQ(field.Star(i).Pos != before[i], before[i].Z > -150.f) << i;
        onFace += before[i].Z == -150.f ? 1 : 0;
    }
    // About 300 * 24 / 50 = 144 stars are expected on the face; the check makes sure the boundary
    // case really occurred.
    EXPECT_GT(onFace, 100);

    // One unit further down the layer is outside and placed again; the next 300 stars are examined.
    chosenFocus.Z = -51.f;
    field.OnAnimate(0);
    // These stars were not examined in the first frame, so their saved places are still the ones
    // they had before this call.
    for (uint32_t i = effects::kStarsRecycledPerFrame; i < 2 * effects::kStarsRecycledPerFrame; ++i)
    {
        EXPECT_EQ(field.Star(i).Pos != before[i], before[i].Z > -151.f) << i;
        EXPECT_TRUE(InBox(field.Star(i).Pos, chosenFocus)) << i;
    }
}

} // namespace
