// What the client's hooks connect, seen from the lower layer that calls them.
#include "app/client_hooks.h"

#include "chat/chat_hooks.h"
#include "chat/link_tokens.h"
#include "game/game_status.h"
#include "game/tutorial/tutorial.h"
#include "game/tutorial/tutorial_events.h"
#include "gui/handler_scene_nodes.h"
#include "messages/message_hooks.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "logic/inventory/dummy_item_tooltip_manager.h"
#include "logic/options/options_manager.h"
#include "net/client_messages/item_messages.h"
#include "net/dispatcher.h"
#include "services/logic_manager.h"
#include "support/null_device.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"
#include "visage/visage_skin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

TEST(ClientHooksTest, TheGameStatusResetTakesTheManagersSceneNodesOutOfTheScene)
{
    // The hooks are shared by the whole process, so they are copied before the install and put
    // back at the end; otherwise later tests would run with the client's hooks.
    const GameStatusHooks saved = GetGameStatusHooks();
    InstallClientHooks();
    NullDevice device;
    ILogicHandler manager;
    irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    // This extra reference keeps the node alive after the reset so it can be examined. The count
    // of 1 below then shows that neither the scene nor the manager still holds it.
    node->grab();
    SetHandlerSceneNode(manager, node);

    ResetGameStatus();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getReferenceCount(), 1);
    EXPECT_EQ(GetHandlerSceneNode(manager), nullptr);
    node->drop();
    GetGameStatusHooks() = saved;
}

// An item link's left click in the chat reaches the item links' tooltip, which asks the server for that item.
TEST(ClientHooksTest, AnItemLinksLeftClickAsksTheItemLinksTooltipForTheItem)
{
    const chat::ChatHooks saved = chat::GetChatHooks();
    InstallClientHooks();
    LogicManager logic;
    LogicManager* previous = LogicManager::SetLogicManager(&logic);
    // The getter returns null, so there is no tooltip window and only the request to the server is
    // tested.
    DummyItemTooltipManager tooltip([] { return static_cast<ItemTooltips*>(nullptr); });
    logic.RegisterHandler(DummyItemTooltipManager::kName, &tooltip);
    PacketCapture capture;

    chat::ShowItemLinkTooltip(chat::MakeItemToken(L"[Ion Cannon]", irr::video::SColor(0)));
    EXPECT_TRUE(tooltip.Waiting());
    // The token's text carries square brackets for display; the name asked for must come without
    // them.
    EXPECT_EQ(tooltip.RequestedName(), "Ion Cannon");
    EXPECT_EQ(capture.Packets().size(), 1u);

    logic.UnregisterHandler(DummyItemTooltipManager::kName, &tooltip);
    LogicManager::SetLogicManager(previous);
    chat::GetChatHooks() = saved;
}

TEST(ClientHooksTest, TheSkinMessagePutsTheServersSkinOnTheShipAndKindZeroTakesItOff)
{
    const SobServices savedServices = GetSobServices();
    const ServerMessageHooks savedHooks = GetServerMessageHooks();
    InstallClientHooks();
    struct Ship : Spaceship
    {
        Ship() { m_properlyRemoved = true; }
        // A derived destructor's body runs before the base's, so the flag is certain to be set by
        // the time Spaceship is destroyed, whatever happened to it during the test.
        ~Ship() override { m_properlyRemoved = true; }
    } ship;
    ship.m_id = 12;
    sobs[12] = &ship;

    // The fields are read in exactly this order and width. The first is the ship's id, which must
    // match the key it has in sobs.
    const std::vector<uint8_t> tint = WireBytes()
                                          .I32(12)
                                          .I32(VisageSkin::kTintTexture)
                                          .Str("gold")
                                          .Str("Gold")
                                          .I64(250)
                                          .I8(0)
                                          .I8(0)
                                          .Str("Skins/gold.png")
                                          .Str("-1")
                                          .Str("Skins/a.png")
                                          .Str("Skins/b.png")
                                          .Str("Skins/c.png")
                                          .U32(0xFFAA0000)
                                          .U32(0)
                                          .U32(0);
    DispatchPacket(154, tint);
    const VisageSkin* skin = ship.GetVisageSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->IsTint());
    EXPECT_EQ(skin->SkinName(), "gold");
    EXPECT_EQ(skin->Price(), 250);
    // Textures and colours are counted from 1: number 2 is the second of the three files, and
    // colour 1 is the first of the three values.
    EXPECT_EQ(skin->TintTexture(2), "Skins/b.png");
    EXPECT_EQ(skin->TintColour(1), 0xFFAA0000u);

    // With kind zero the message ends after the kind; no name, price or textures follow.
    DispatchPacket(154, std::vector<uint8_t>(WireBytes().I32(12).I32(0)));
    EXPECT_EQ(ship.GetVisageSkin(), nullptr);

    // The ship is a local object, so its pointer must leave the global table before the test
    // returns.
    sobs.erase(12);
    GetServerMessageHooks() = savedHooks;
    GetSobServices() = savedServices;
}

// The tutorial hears the server's events (their texts kept as they are), the sale and the mission answers.
TEST(ClientHooksTest, TheTutorialHearsTheServersEventsTheSaleAndTheMissionAnswers)
{
    const ServerMessageHooks savedHooks = GetServerMessageHooks();
    InstallClientHooks();
    ClearTutorialForTests();
    DispatchPacket(69, std::vector<uint8_t>(WireBytes().I16(12).I32(5).I32(6).Str("%s%n")));
    // This has to come before the lookups below, because operator[] would insert an empty entry
    // for a missing key.
    ASSERT_EQ(TutorialOccurrences.count(12), 1u);
    EXPECT_EQ(TutorialOccurrences[12].value, 5);
    EXPECT_EQ(TutorialOccurrences[12].secondValue, 6);
    EXPECT_EQ(TutorialOccurrences[12].text, "%s%n");

    {
        // The sale is noted when the message is sent, and the capture receives the packet, so no
        // server is needed.
        PacketCapture capture;
        CSMsell(0, {{3, 1}}).Send();
    }
    EXPECT_EQ(ItemSold, 1);

    auto hint = std::make_unique<tutorial::FirstCompletedMissionEvent>("done", 0, "x");
    hint->m_sticky = 1;
    CurrentTutorialEvent = hint.get();
    // An answer clears m_sticky only if the current event is of the kind it names, so the first
    // call leaves it at 1 and the second sets it to 0.
    GetServerMessageHooks().answerMissionHint(MissionTutorialHint::FirstAccepted);
    EXPECT_EQ(hint->m_sticky, 1) << "another kind";
    GetServerMessageHooks().answerMissionHint(MissionTutorialHint::FirstCompleted);
    EXPECT_EQ(hint->m_sticky, 0);
    // The global holds a plain pointer while the unique_ptr owns the event, so it must be cleared
    // before hint goes out of scope.
    CurrentTutorialEvent = nullptr;
    EXPECT_EQ(GetOptionsHooks().resetTutorial, &ResetTutorial);
    ClearTutorialForTests();
    GetServerMessageHooks() = savedHooks;
}

} // namespace
