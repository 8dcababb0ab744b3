// The small target frames: one frame per object in id order, published as "starget" + place with squad frames
// last, the pictures through two render targets, the bars and the throttled tooltip with its shared request
// for secondary figures.
#include "logic/ship/small_targets_manager.h"

#include "core/process_values.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/framing.h"
#include "services/logic_manager.h"
#include "support/fake_texture.h"
#include "support/fake_video_driver.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Render targets are fake textures the driver keeps until they are removed.
class TextureDriver final : public FakeVideoDriver
{
public:
    // Releases the textures nobody removed. The fixture declares the manager after the host, so
    // the frames give up their targets before this runs.
    ~TextureDriver() override
    {
        for (irr::video::ITexture* texture : living)
            texture->drop();
    }
    // The reference from new belongs to the living list, so callers must not drop the result. The
    // name is noted separately because it has to outlast the texture.
    irr::video::ITexture* addRenderTargetTexture(const irr::core::dimension2du& size, const irr::io::path& name,
                                                 irr::video::ECOLOR_FORMAT, irr::u32) override
    {
        auto* texture = new FakeTexture(name, size.Width, size.Height, true);
        made.push_back(name.c_str());
        living.push_back(texture);
        return texture;
    }
    void removeTexture(irr::video::ITexture* texture) override
    {
        // A texture that is not listed, or was removed before, is ignored. That prevents a second
        // drop and keeps the count to real removals.
        const auto found = std::find(living.begin(), living.end(), texture);
        if (found == living.end())
            return;
        ++removed;
        (*found)->drop();
        living.erase(found);
    }

    std::vector<std::string> made;
    std::vector<irr::video::ITexture*> living;
    int removed = 0;
};

// Stands in for the world around the frames: tests set what it answers and read back what was
// drawn, clicked and hovered.
class FakeSmallTargetHost final : public SmallTargetHost
{
public:
    // Tests make an object vanish by erasing it from this map. The ship itself lives on in the
    // fixture, so only the lookup fails.
    SpaceObject* FindObject(int32_t id) override
    {
        const auto found = objects.find(id);
        return found != objects.end() ? found->second : nullptr;
    }
    SpaceObject* PlayerShip() override { return player; }
    bool Docked() override { return docked; }
    bool DockedWithPlayer(int32_t id) override { return docked && dockedShips.count(id) != 0; }
    irr::video::IVideoDriver* Driver() override { return &driver; }
    bool SceneVisible(SpaceObject&) override { return visible; }
    void RenderObject(SpaceObject& object, irr::video::ITexture* texture) override
    {
        // The two lists grow together, so entry i of one tells which texture object i of the other
        // was drawn into.
        rendered.push_back(object.m_id);
        renderedInto.push_back(texture);
    }
    bool Marked(int32_t id) override { return id == marked; }
    bool ShiftHeld() override { return shift; }
    // A click without an object is recorded as 0, which keeps it apart from no click at all.
    void Click(SpaceObject* object) override { clicked.push_back(object != nullptr ? object->m_id : 0); }
    void ShiftClick(SpaceObject& object) override { ordered.push_back(object.m_id); }
    void SetHovered(int32_t id) override { hovered = id; }

    TextureDriver driver;
    std::map<int32_t, SpaceObject*> objects;
    SpaceObject* player = nullptr;
    bool docked = false;
    std::set<int32_t> dockedShips;
    bool visible = true;
    std::vector<int32_t> rendered;
    std::vector<irr::video::ITexture*> renderedInto;
    int32_t marked = 0;
    bool shift = false;
    std::vector<int32_t> clicked;
    std::vector<int32_t> ordered;
    // Starts at -1 because leaving a frame reports 0; a test can then tell a reported 0 from no
    // report.
    int32_t hovered = -1;
};

// Holds the ships, the fake host and a real manager. The manager is declared after the ships, the
// player and the host, so it is destroyed first and its frames never outlive the objects they
// show.
class SmallTargetsTest : public testing::Test
{
protected:
    SmallTargetsTest() : previousLogic(LogicManager::SetLogicManager(&logic))
    {
        // The clock is shared by the whole process and counts milliseconds. Starting well above 0
        // gives the throttles a past to measure from, and the destructor sets it back for the
        // tests that follow.
        GameClock = 100'000;
        logic.RegisterHandler(SmallTargetsManager::kName, &manager);
        for (int32_t id : {40, 10, 30, 20, 50})
        {
            auto& ship = ships[id];
            ship = std::make_unique<Spaceship>();
            ship->m_id = id;
            ship->m_name = "Ship " + std::to_string(id);
            // Never in the registry: going with the test is their proper end.
            ship->m_properlyRemoved = true;
            host.objects[id] = ship.get();
        }
        player.m_id = 1;
        player.m_properlyRemoved = true;
        // The player's ship can be found by id like any other object, and PlayerShip returns the
        // same pointer, so a frame can recognise it.
        host.objects[1] = &player;
        host.player = &player;
    }
    ~SmallTargetsTest() override
    {
        GameClock = 0;
        LogicManager::SetLogicManager(previousLogic);
    }

    // The published tags and the ids of the frames under them.
    std::vector<std::pair<std::string, int32_t>> Published() const
    {
        // Asks the process-wide registry for ten fixed names and skips those with no frame of this
        // type. The result follows the published places, whereas FrameIds follows the manager's
        // own order by id.
        std::vector<std::pair<std::string, int32_t>> published;
        for (int i = 0; i < 10; ++i)
        {
            const std::string tag = "starget" + std::to_string(i);
            if (auto* frame = dynamic_cast<SmallTargetInterface*>(qvgui::ActionRegistry::Get().Find(tag)))
                published.emplace_back(tag, frame->ObjectId());
        }
        return published;
    }
    std::vector<int32_t> FrameIds() const
    {
        std::vector<int32_t> ids;
        for (SmallTargetInterface* frame : manager.Frames())
            ids.push_back(frame->ObjectId());
        return ids;
    }
    size_t SecondaryRequests() const
    {
        size_t requests = 0;
        // Each comparison adds 1 for a packet of type 93 and 0 for any other.
        for (const std::vector<uint8_t>& packet : capture.Packets())
            requests += ReadPacketHeader(packet.data()).type == 93;
        return requests;
    }

    LogicManager logic;
    LogicManager* previousLogic;
    PacketCapture capture;
    qvgui::BindingRegistry registry;
    FakeSmallTargetHost host;
    std::map<int32_t, std::unique_ptr<Spaceship>> ships;
    Spaceship player;
    SmallTargetsManager manager{registry, host};
    RecordingHolder values{registry, SmallTargetsManager::kName, SmallTargetsManager::Window().ValueNames()};
};

TEST_F(SmallTargetsTest, FramesArePublishedInIdOrderWithSquadFramesLast)
{
    EXPECT_TRUE(values.Unbound().empty());
    manager.AddTarget(ships[40].get());
    manager.AddSquadTarget(*ships[20]);
    manager.AddTarget(ships[30].get());
    manager.AddTarget(ships[10].get());
    manager.AddTarget(ships[30].get());
    // Ship 30 already has an ordinary frame, so this adds no second one and does not turn it into
    // a squad frame: it is still published among the ordinary ones.
    manager.AddSquadTarget(*ships[30]);
    manager.AddTarget(nullptr);
    EXPECT_EQ(FrameIds(), (std::vector<int32_t>{10, 20, 30, 40}));
    manager.UpdateSmallTargets();
    EXPECT_EQ(Published(), (std::vector<std::pair<std::string, int32_t>>{
                               {"starget0", 10}, {"starget1", 30}, {"starget2", 40}, {"starget3", 20}}));
    EXPECT_EQ(values.Last("small_target_grid_count"), L"4");
    irr::video::SColor tint;
    // Frames are held by id, so index 1 is squad ship 20, although it is published last as
    // starget3.
    EXPECT_TRUE(manager.Frames()[1]->getTintColor(tint));
    EXPECT_EQ(tint.color, SmallTargetInterface::kSquadColour);
    EXPECT_FALSE(manager.Frames()[0]->getTintColor(tint));

    // A removal clears every name until the next frame publishes the rest from 0.
    manager.RemoveTarget(*ships[30]);
    // Taking out 30 from the middle would leave a gap in the numbering, so the names stay empty
    // until the update hands them out again.
    EXPECT_TRUE(Published().empty());
    // Only squad members leave by the squad removal.
    manager.RemoveSquadTarget(*ships[40]);
    manager.UpdateSmallTargets();
    EXPECT_EQ(Published(), (std::vector<std::pair<std::string, int32_t>>{
                               {"starget0", 10}, {"starget1", 40}, {"starget2", 20}}));
    manager.RemoveSquadTarget(*ships[20]);
    manager.UpdateSmallTargets();
    EXPECT_EQ(FrameIds(), (std::vector<int32_t>{10, 40}));
    EXPECT_EQ(values.Last("small_target_grid_count"), L"2");
}

TEST_F(SmallTargetsTest, ShipsDockedWithThePlayerAndThePlayersOwnShipGetNoFrame)
{
    host.docked = true;
    host.dockedShips = {20};
    manager.AddTarget(ships[20].get());
    manager.AddTarget(&player);
    manager.AddTarget(ships[30].get());
    // The two refusals come at different times: docked ship 20 is turned away when added, while
    // the player's ship gets a frame that lasts until the next update.
    EXPECT_EQ(FrameIds(), (std::vector<int32_t>{1, 30}));
    // The player's own ship leaves at its frame's update.
    manager.UpdateSmallTargets();
    EXPECT_EQ(FrameIds(), (std::vector<int32_t>{30}));
}

TEST_F(SmallTargetsTest, PicturesSwapTwoRenderTargetsAtMostEveryHalfSecond)
{
    manager.AddTarget(ships[30].get());
    SmallTargetInterface* frame = manager.Frames()[0];
    // The first ask shows nothing yet and makes both targets.
    EXPECT_EQ(frame->getIconTexture(), nullptr);
    ASSERT_EQ(host.driver.made.size(), 2u);
    // rfind with position 0 tests for a prefix, so whatever follows the id in the name is left
    // open.
    EXPECT_EQ(host.driver.made[0].rfind("smallrtarg_30_", 0), 0u);
    EXPECT_EQ(host.driver.made[1].rfind("smallrtargCache_30_", 0), 0u);
    // The targets are listed in the order they were made: first the one on show, then the one to
    // draw into.
    irr::video::ITexture* shown = host.driver.living[0];
    irr::video::ITexture* cache = host.driver.living[1];
    // The first picture is drawn at once and swapped in.
    manager.UpdateSmallTargets();
    EXPECT_EQ(host.rendered, (std::vector<int32_t>{30}));
    EXPECT_EQ(host.renderedInto.back(), cache);
    EXPECT_EQ(frame->getIconTexture(), cache);
    // Within 500 ms nothing is drawn; later the draw waits for the frame's start.
    GameClock += 400;
    manager.UpdateSmallTargets();
    // This makes 600 ms since the first picture, past the limit of 500. The update then queues a
    // drawing rather than doing it, so the count stays at 1 until the queue is drained.
    GameClock += 200;
    manager.UpdateSmallTargets();
    EXPECT_EQ(host.rendered.size(), 1u);
    rendering::RttCache::DrainQueue();
    EXPECT_EQ(host.rendered.size(), 2u);
    // After the first swap the old shown texture became the spare, so the second picture goes
    // there and the two change places again.
    EXPECT_EQ(host.renderedInto.back(), shown);
    EXPECT_EQ(frame->getIconTexture(), shown);
    // The frame's textures go with it.
    const int removedBefore = host.driver.removed;
    manager.RemoveTarget(*ships[30]);
    EXPECT_GE(host.driver.removed - removedBefore, 2);
    EXPECT_TRUE(host.driver.living.empty());
}

TEST_F(SmallTargetsTest, BarsCaptionAndMarkFollowTheObject)
{
    Spaceship& ship = *ships[20];
    ship.m_shield = 250;
    ship.m_maxShield = 1000;
    ship.m_energy = 30;
    // With 30 energy and a maximum of 0 a plain division would not give a usable share; the bar
    // has to come out as 0.
    ship.m_maxEnergy = 0;
    ship.m_secondaryTextA = "Cargo Hauler";
    host.marked = 20;
    SpaceBase base;
    base.m_properlyRemoved = true;
    base.m_id = 60;
    base.m_name = "Outpost";
    base.m_maxShield = 0;
    // The base has no maximum shield to divide by, so its bar takes this fraction directly, while
    // its energy bar is still 10 / 40 = 0.25.
    base.m_shieldFraction = 0.75;
    base.m_energy = 10;
    base.m_maxEnergy = 40;
    host.objects[60] = &base;
    manager.AddTarget(&ship);
    manager.AddTarget(&base);
    manager.UpdateSmallTargets();
    SmallTargetInterface* shipFrame = manager.Frames()[0];
    SmallTargetInterface* baseFrame = manager.Frames()[1];
    EXPECT_FLOAT_EQ(shipFrame->getProgress(), 0.25f);
    // No energy at all shows an empty bar.
    EXPECT_FLOAT_EQ(shipFrame->getProgress2(), 0.f);
    // A ship is captioned with its secondary text, not its name "Ship 20", whereas the base below
    // shows its name.
    EXPECT_EQ(std::wstring(shipFrame->getBottomText().c_str()), L"Cargo Hauler");
    EXPECT_TRUE(shipFrame->isActive());
    EXPECT_FLOAT_EQ(baseFrame->getProgress(), 0.75f);
    EXPECT_FLOAT_EQ(baseFrame->getProgress2(), 0.25f);
    EXPECT_EQ(std::wstring(baseFrame->getBottomText().c_str()), L"Outpost");
    EXPECT_FALSE(baseFrame->isActive());
    // The base is local to this test and dies before the fixture's manager, so its frame has to be
    // taken out while the base still exists.
    manager.RemoveTarget(base);
}

TEST_F(SmallTargetsTest, ClicksTargetShiftClicksOrderAndHoverMarks)
{
    manager.AddTarget(ships[30].get());
    SmallTargetInterface* frame = manager.Frames()[0];
    frame->activate();
    host.shift = true;
    frame->activate();
    frame->onHoverEnter();
    EXPECT_EQ(host.hovered, 30);
    frame->onHoverLeave();
    EXPECT_EQ(host.hovered, 0);
    // The frame outlives the lookup, and its next click passes a null object, which the host
    // records as the 0 at the end of the clicked list.
    host.objects.erase(30);
    host.shift = false;
    frame->activate();
    EXPECT_EQ(host.clicked, (std::vector<int32_t>{30, 0}));
    EXPECT_EQ(host.ordered, (std::vector<int32_t>{30}));
    EXPECT_TRUE(frame->onDrop(nullptr, nullptr));
}

TEST_F(SmallTargetsTest, TooltipIsRebuiltAtMostEvery100MsAndAsksForFiguresOncePer10s)
{
    Spaceship& ship = *ships[20];
    ship.m_energy = 1500.7;
    ship.m_maxEnergy = 3000;
    ship.m_energyRegen = 12.5;
    ship.m_shield = 12345;
    ship.m_maxShield = 20000;
    ship.m_shieldRegen = 40;
    ship.m_cargoCapacity = 0;
    manager.AddTarget(&ship);
    manager.AddTarget(ships[30].get());
    // Far past any request an earlier test made (the request time is the process's).
    GameClock = 50'000'000;
    SmallTargetInterface* frame = manager.Frames()[0];
    const std::wstring text = frame->getToolTipText().c_str();
    // Energy 1500.7 is cut down to 1,500, not rounded up, and the regeneration 40 is written
    // without decimals. Just the start is compared, as the text after "Visibility: " is not fixed
    // here.
    EXPECT_EQ(text.rfind(L"Energy: 1,500/3,000 (12.5 eps)\nShields: 12,345/20,000 (40 sps)\nVisibility: ", 0), 0u);
    // The closing hint is 29 characters long, counting its two line breaks.
    EXPECT_EQ(text.substr(text.size() - 29), L"\n\n(shift+click to rts select)");
    EXPECT_EQ(SecondaryRequests(), 1u);
    // Within 100 ms the same text, even when the figures changed.
    ship.m_maxEnergy = 10;
    GameClock += 99;
    EXPECT_EQ(std::wstring(frame->getToolTipText().c_str()), text);
    // Now 200 ms have passed since the text was built, so it is made again and picks up the
    // maximum energy of 10.
    GameClock += 101;
    EXPECT_NE(std::wstring(frame->getToolTipText().c_str()), text);
    // The other frame's ship has no figures either: one request serves both for ten seconds.
    manager.Frames()[1]->getToolTipText();
    EXPECT_EQ(SecondaryRequests(), 1u);
    // This brings the time since the first request to 10,200 ms, so the shared wait is over and
    // the next tooltip asks again.
    GameClock += 10'000;
    manager.Frames()[1]->getToolTipText();
    EXPECT_EQ(SecondaryRequests(), 2u);
    // A gone object shows nothing.
    host.objects.erase(30);
    // Moves past the 100 ms during which the old text would still be returned, so the frame looks
    // its object up again and finds none.
    GameClock += 300;
    EXPECT_TRUE(manager.Frames()[1]->getToolTipText().empty());
}

} // namespace
