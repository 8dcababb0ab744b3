// The ship name tag's fill: the tag a ship visage gives becomes a static 3D label of the ship under the node
// the visage names, with the tag's text, colour, icon and key; a tag of an object the registry does not hold,
// and the bare tag of the held action (an empty text), show nothing.
#include "app/text_label_setup.h"

#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "rendering/game_view.h"
#include "model/objects/spaceship.h"
#include "rendering/billboard_text_node.h"
#include "rendering/billboard_group.h"
#include "rendering/flat_plane_node.h"
#include "rendering/graph_services.h"
#include "rendering/text_labels.h"
#include "visage/visage_scene_hooks.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

irr::scene::ISceneManager* labelScene = nullptr;
qvgui::QVGUIEnvironment* labelsInterface = nullptr;

struct Loose : Spaceship
{
    Loose() { m_properlyRemoved = true; }
};

class ShipNameTagFill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        labelScene = null_.scene();
        SetGraphSceneManager([] { return labelScene; });
        // The labels' font.
        labelsInterface = new qvgui::QVGUIEnvironment(null_.device, null_.device->getGUIEnvironment());
        GetGameViewHooks().guiEnvironment = [] { return labelsInterface; };
        InstallTextLabelHooks();
        ship_.m_id = kShip;
        sobs[kShip] = &ship_;
        parent_ = labelScene->addEmptySceneNode(labelScene->getRootSceneNode());
    }
    void TearDown() override
    {
        rendering::ReleaseAllTexts();
        rendering::DropIconTextures();
        sobs.erase(kShip);
        SetGraphSceneManager(nullptr);
        labelScene = nullptr;
        GetGameViewHooks().guiEnvironment = nullptr;
        labelsInterface->drop();
        labelsInterface = nullptr;
    }
    static ShipNameTag Tag()
    {
        ShipNameTag tag;
        tag.colour = 0xFF30C030;
        tag.icon = "UI/Images/Misc/ranger_mark.png";
        tag.iconWidth = 12;
        tag.iconHeight = 8;
        tag.yOffset = 25;
        tag.text = "Vega";
        tag.objectId = kShip;
        return tag;
    }

    static constexpr int32_t kShip = 4100;
    NullDevice null_;
    Loose ship_;
    irr::scene::ISceneNode* parent_ = nullptr;
};

TEST_F(ShipNameTagFill, ATagBecomesAStaticLabelOfTheShipInTheTagsLookUnderTheGivenNode)
{
    GetShipNameTagHooks().showShipNameTag(parent_, Tag());
    ASSERT_EQ(rendering::LiveTexts().size(), 1u);
    rendering::BaseText& label = *rendering::LiveTexts().front();
    EXPECT_NE(dynamic_cast<rendering::StaticText*>(&label), nullptr);
    EXPECT_EQ(label.Text(), L"Vega");
    EXPECT_EQ(label.ObjectId(), kShip);
    EXPECT_EQ(label.GetKey(), rendering::kTextKeyNameTag);
    EXPECT_EQ(label.RootNode()->getParent(), parent_);
    irr::video::SColor top, bottom;
    label.TextNode()->getColor(top, bottom);
    EXPECT_EQ(top.color, 0xFF30C030u);
    EXPECT_GE(label.TextNode()->getPosition().Y, 25.0f) << "raised by the tag's offset";
    EXPECT_TRUE(label.IconNode()->isVisible()) << "the ranger mark";

    // A newer tag of the ship takes the old one's place.
    ShipNameTag renamed = Tag();
    renamed.text = "Vega II";
    GetShipNameTagHooks().showShipNameTag(parent_, renamed);
    rendering::UpdateAllTexts();
    ASSERT_EQ(rendering::LiveTexts().size(), 1u);
    EXPECT_EQ(rendering::LiveTexts().front()->Text(), L"Vega II");
}

TEST_F(ShipNameTagFill, AnUnknownObjectOrTheBareTagShowsNothing)
{
    ShipNameTag stranger = Tag();
    stranger.objectId = kShip + 1;
    ShipNameTag bare = Tag();
    bare.bare = true;
    for (const ShipNameTag& tag : {stranger, bare})
    {
        GetShipNameTagHooks().showShipNameTag(parent_, tag);
        EXPECT_TRUE(rendering::LiveTexts().empty()) << tag.objectId << (tag.bare ? " bare" : "");
    }
}

} // namespace
