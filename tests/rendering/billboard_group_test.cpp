// Billboard groups on the null driver: members of one key share a group and its slots, freed slots are
// taken again and trailing ones trimmed, the last member takes the group with it, the quads face the game
// camera at its pitch; the facing matrix for any camera; the self-drawing billboard's size, box and roll
// rules; the billboard text's layout; and the per-object attachments.
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "rendering/billboard_group.h"
#include "rendering/billboard_text_node.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/game_view.h"
#include "rendering/sob_attachment_registry.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using irr::core::vector3df;
using rendering::ExtBillboardGroup;
using rendering::ExtBillboardSceneNode;

class BillboardGroupTest : public ::testing::Test
{
protected:
    ExtBillboardSceneNode* Member(const vector3df& at, irr::video::SColor colour = irr::video::SColor(0xFFFF0000))
    {
        auto* node = new ExtBillboardSceneNode(device.scene()->getRootSceneNode(), device.scene(), material, colour,
                                               colour, irr::scene::ESNRP_TRANSPARENT, 0.0f);
        node->setPosition(at);
        node->updateAbsolutePosition();
        node->drop();
        return node;
    }

    NullDevice device;
    irr::video::SMaterial material;
};

TEST_F(BillboardGroupTest, SlotsAreSharedReusedTrimmedAndTheLastMemberTakesTheGroup)
{
    ExtBillboardSceneNode* a = Member({0, 0, 0});
    ExtBillboardSceneNode* b = Member({10, 0, 0});
    ExtBillboardSceneNode* c = Member({20, 0, 0});
    ExtBillboardGroup* group = a->Group();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(b->Group(), group);
    EXPECT_EQ(c->Slot(), 2);
    EXPECT_EQ(rendering::BillboardGroupCount(), 1u);

    // A freed middle slot is the next member's, with its own colours on all four vertices.
    b->remove();
    ExtBillboardSceneNode* d = Member({30, 0, 0}, irr::video::SColor(0xFF00FF00));
    EXPECT_EQ(d->Slot(), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(group->MeshBuffer()->Vertices[4 + 4 + k].Color, irr::video::SColor(0xFF00FF00));

    // A freed last slot is trimmed at the next draw.
    c->remove();
    group->render();
    EXPECT_EQ(group->SlotCount(), 2u);
    EXPECT_EQ(group->MeshBuffer()->getVertexCount(), 12u);

    // Another texture: another group.
    d->setTexture(0, device.driver()->addTexture(irr::core::dimension2du(4, 4), "other"));
    EXPECT_NE(d->Group(), group);
    EXPECT_EQ(rendering::BillboardGroupCount(), 2u);
    d->remove();
    EXPECT_EQ(rendering::BillboardGroupCount(), 1u);
    a->remove();
    EXPECT_EQ(rendering::BillboardGroupCount(), 0u);
}

// Where a world point shows beside another in a camera's view: x to the screen's right, y up the screen.
vector3df ViewOffset(const vector3df& cameraPosition, const vector3df& cameraTarget, const vector3df& cameraUp,
                     vector3df point, vector3df origin)
{
    irr::core::matrix4 view;
    view.buildCameraLookAtMatrixLH(cameraPosition, cameraTarget, cameraUp);
    view.transformVect(point);
    view.transformVect(origin);
    return point - origin;
}

// The corner table puts texture (0, 0) on corner 0 at (0.5, 0.5): it must show at the top left, so a facing
// quad's +x goes to the screen's left and its +y upwards, whatever the camera.
TEST(FacingMatrix, EveryCornerShowsWhereTheTextureCoordinatesExpectIt)
{
    const struct
    {
        const char* camera;
        vector3df position, target, up;
    } cases[] = {
        {"the game camera, level", {0, 0, 500}, {0, 0, 0}, {0, -1, 0}},
        {"the game camera, pitched by -30 degrees", {0, 250, 433.013f}, {0, 0, 0}, {0, -1, 0}},
        {"a camera from the side", {300, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"an oblique camera", {120, -80, 200}, {10, 5, -3}, {0.3f, -1, 0.2f}},
    };
    const vector3df at(7, -3, 12);
    for (const auto& c : cases)
    {
        const irr::core::matrix4 facing = rendering::BuildFacingMatrix(c.position, c.target, c.up, at);
        for (int k = 0; k < 4; ++k)
        {
            vector3df corner = rendering::kQuadCorners[k];
            facing.transformVect(corner);
            const vector3df shown = ViewOffset(c.position, c.target, c.up, corner, at);
            const vector3df& q = rendering::kQuadCorners[k];
            EXPECT_TRUE(shown.equals({-q.X, q.Y, 0}, 1e-4f))
                << c.camera << ", corner " << k << ": " << shown.X << " " << shown.Y << " " << shown.Z;
        }
    }
}

// A billboard's top colour (and the texture's first row) shows on the upper edge of the drawn quad, its bottom
// colour on the lower edge: for both billboard kinds, as made, after setColor and read back from attributes.
TEST_F(BillboardGroupTest, TheTopColourShowsOnTheUpperEdgeOfEveryBillboard)
{
    const irr::video::SColor red(0xFFFF0000), blue(0xFF0000FF), green(0xFF00FF00), grey(0xFF606060);
    const struct
    {
        const char* camera;
        vector3df position, target, up;
    } cameras[] = {
        {"the game camera", {0, 250, 433.013f}, {0, 0, 0}, {0, -1, 0}},
        {"a camera from the side", {300, 0, 0}, {0, 0, 0}, {0, 1, 0}},
    };
    const auto expectUpright = [&](const irr::video::S3DVertex* vertices, irr::video::SColor top,
                                   irr::video::SColor bottom, const std::string& what)
    {
        for (const auto& c : cameras)
        {
            const irr::core::matrix4 facing = rendering::BuildFacingMatrix(c.position, c.target, c.up, {});
            for (int k = 0; k < 4; ++k)
            {
                vector3df corner = rendering::kQuadCorners[k];
                facing.transformVect(corner);
                const bool upper = ViewOffset(c.position, c.target, c.up, corner, {}).Y > 0;
                EXPECT_EQ(vertices[k].Color, upper ? top : bottom) << what << ", " << c.camera << ", corner " << k;
                EXPECT_EQ(vertices[k].TCoords.Y, upper ? 0.0f : 1.0f) << what << ", " << c.camera << ", corner " << k;
            }
        }
    };

    auto* own = new rendering::ExtendedBillboardSceneNode(device.scene()->getRootSceneNode(), device.scene(), -1, {},
                                                          {4, 4}, red, blue, 32);
    own->drop();
    expectUpright(own->getVertices(), red, blue, "self-drawn, as made");
    irr::video::SColor top, bottom;
    own->getColor(top, bottom);
    EXPECT_EQ(top, red);
    EXPECT_EQ(bottom, blue);
    own->setColor(green, grey);
    expectUpright(own->getVertices(), green, grey, "self-drawn, recoloured");
    irr::io::IAttributes* attributes = device.device->getFileSystem()->createEmptyAttributes(device.driver());
    own->serializeAttributes(attributes, nullptr);
    own->setColor(irr::video::SColor(0xFFFFFFFF));
    own->deserializeAttributes(attributes, nullptr);
    attributes->drop();
    own->getColor(top, bottom);
    EXPECT_EQ(top, green);
    EXPECT_EQ(bottom, grey);
    // Corner 0 shows on the upper edge, corner 1 on the lower (the cases above).
    EXPECT_EQ(own->getVertices()[0].Color, green) << "Shade_Top read back";
    EXPECT_EQ(own->getVertices()[1].Color, grey) << "Shade_Down read back";
    own->remove();

    auto* member = new ExtBillboardSceneNode(device.scene()->getRootSceneNode(), device.scene(), material, red, blue,
                                             irr::scene::ESNRP_TRANSPARENT, 0.0f);
    member->drop();
    ASSERT_NE(member->Group(), nullptr);
    const auto drawn = [&] { return &member->Group()->MeshBuffer()->Vertices[4 + 4 * member->Slot()]; };
    expectUpright(drawn(), red, blue, "grouped, as made");
    member->setColor(green, grey);
    expectUpright(drawn(), green, grey, "grouped, recoloured");
    member->remove();
}

TEST_F(BillboardGroupTest, QuadsFaceTheGameCameraAtItsPitchAndHiddenMembersPointAtThePlaceholder)
{
    const vector3df at(5, 6, 7);
    ExtBillboardSceneNode* a = Member(at);
    a->setSize({2, 4});
    ExtBillboardSceneNode* hidden = Member({0, 0, 0});
    ExtBillboardGroup* group = a->Group();
    const float savedPitch = GameCamera.currentPitch;
    group->setBillboardVisible(hidden->Slot(), false);
    for (const float pitch : {0.0f, -30.0f, kMinimumPitch})
    {
        GameCamera.currentPitch = pitch;
        group->setBillboardVisible(a->Slot(), true);
        group->render();
        const float radians = pitch * 0.017453292f;
        const vector3df camera = at + vector3df(0, -std::sin(radians), std::cos(radians)) * 500.0f;
        for (int k = 0; k < 4; ++k)
        {
            const vector3df shown =
                ViewOffset(camera, at, {0, -1, 0}, group->MeshBuffer()->Vertices[4 + k].Pos, at);
            const vector3df& q = rendering::kQuadCorners[k];
            EXPECT_TRUE(shown.equals({-2 * q.X, 4 * q.Y, 0}, 1e-3f))
                << "pitch " << pitch << ", corner " << k << ": " << shown.X << " " << shown.Y << " " << shown.Z;
        }
    }
    EXPECT_EQ(group->MeshBuffer()->Indices[6], 0);
    EXPECT_EQ(group->MeshBuffer()->Indices[0], 4);
    GameCamera.currentPitch = savedPitch;
    hidden->remove();
    a->remove();
}

TEST_F(BillboardGroupTest, MembersAreListedForDrawingOnlyWhileTheSingleObjectViewDraws)
{
    ExtBillboardSceneNode* a = Member({0, 0, 0});
    ExtBillboardSceneNode* b = Member({10, 0, 0});
    ExtBillboardGroup* group = a->Group();
    irr::scene::ISceneManager* scene = device.scene();
    // The normal frame: only the group is listed; the members' registrations mark their slots drawn.
    scene->getRootSceneNode()->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(irr::scene::ESNRP_TRANSPARENT), 1u);
    group->render();
    EXPECT_EQ(group->MeshBuffer()->Indices[6], 8);
    scene->clearLists(0xFFFF);
    // The single object view's render mode: the member is listed and draws itself.
    const irr::s32 savedMode = scene->getRenderContext();
    scene->setRenderContext(2);
    b->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(irr::scene::ESNRP_TRANSPARENT), 1u);
    scene->setRenderContext(savedMode);
    scene->clearLists(0xFFFF);
    b->remove();
    a->remove();
}

TEST(ExtendedBillboard, SizeBoxAndRollFollowTheirRules)
{
    NullDevice device;
    auto* node = new rendering::ExtendedBillboardSceneNode(device.scene()->getRootSceneNode(), device.scene(), -1,
                                                           {}, {0, 4}, irr::video::SColor(0xFFFFFFFF),
                                                           irr::video::SColor(0xFF000000), 32);
    node->drop();
    EXPECT_EQ(node->getSize().Width, 1.0f);
    EXPECT_NEAR(node->getBoundingBox().MaxEdge.X, 0.6667f, 1e-4f);
    irr::video::SColor top;
    irr::video::SColor bottom;
    node->getColor(top, bottom);
    EXPECT_EQ(top, irr::video::SColor(0xFFFFFFFF));
    EXPECT_EQ(bottom, irr::video::SColor(0xFF000000));
    // An id that names no object keeps the roll.
    device.scene()->addCameraSceneNode(device.scene()->getRootSceneNode());
    node->setRoll(30.0f);
    node->setBindingId(77);
    node->render();
    EXPECT_EQ(node->getRoll(), 30.0f);
    // The "billboard" detail above the clip threshold: not registered.
    const int32_t billboard = LagKillerTypeIndex("billboard");
    SetLagKillerOverride(billboard, 10000.0f);
    node->OnRegisterSceneNode();
    EXPECT_EQ(device.scene()->getPassNodeCount(irr::scene::ESNRP_TRANSPARENT), 0u);
    SetLagKillerOverride(billboard, -1.0f);
    node->remove();
}

} // namespace

namespace
{

TEST(SobAttachmentRegistry, ValuesAreKeptPerObjectAndTagWithTagsSpelledFromTheLowestByte)
{
    using namespace rendering;
    EXPECT_EQ(kObjectEffectsTag, 0x66657461u);
    EXPECT_EQ(kTeamFlagTag, 0x69676C66u);
    int effects = 0;
    int flag = 0;
    SobAttachmentRegistry& registry = GetSobAttachmentRegistry();
    registry[{42, kObjectEffectsTag}] = &effects;
    registry[{42, kTeamFlagTag}] = &flag;
    EXPECT_EQ(FindSobAttachment(42, kObjectEffectsTag), &effects);
    EXPECT_EQ(FindSobAttachment(42, kTeamFlagTag), &flag);
    EXPECT_EQ(FindSobAttachment(43, kTeamFlagTag), nullptr);
    registry.erase({42, kObjectEffectsTag});
    registry.erase({42, kTeamFlagTag});
    EXPECT_EQ(FindSobAttachment(42, kObjectEffectsTag), nullptr);
}

} // namespace

namespace
{

TEST(BillboardText, AOneGlyphLabelIsCentredOnItsNodeAndRecolouredInPlace)
{
    NullDevice device;
    irr::scene::ISceneManager* scene = device.scene();
    scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -10}, {0, 0, 0});
    irr::gui::IGUIFont* font = device.device->getGUIEnvironment()->getBuiltInFont();
    auto* label = new rendering::ExtendedBillboardTextSceneNode(scene->getRootSceneNode(), scene, font, {0, 0, 0},
                                                                {10, 2}, irr::video::SColor(0xFFFFFFFF),
                                                                irr::video::SColor(0xFF808080));
    label->drop();
    ASSERT_GE(label->getMaterialCount(), 1u);
    label->setText(L"");
    label->OnRegisterSceneNode();
    EXPECT_EQ(label->Mesh()->getMeshBuffer(0)->getVertexCount(), 0u) << "an empty text draws nothing";
    scene->clearLists(0xFFFF);

    label->setText(L"W");
    label->updateAbsolutePosition();
    label->OnRegisterSceneNode();
    const irr::video::S3DVertex* v = label->getFirstBufferVertices();
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v[0].Pos.X, 5.0f, 1e-4f);
    EXPECT_NEAR(v[2].Pos.X, -5.0f, 1e-4f);
    EXPECT_NEAR(v[0].Pos.Y, -v[1].Pos.Y, 1e-4f);
    label->setColor(irr::video::SColor(0xFFFF0000), irr::video::SColor(0xFF0000FF));
    EXPECT_EQ(v[1].Color, irr::video::SColor(0xFFFF0000));
    EXPECT_EQ(v[0].Color, irr::video::SColor(0xFF0000FF));
    scene->clearLists(0xFFFF);
    label->remove();
}

} // namespace
