// The ship-control keys from the window's key events to the messages the server gets: steering, fire and
// weapon choice, hotkeys with their warnings, the window commands, and (against the scripted test server)
// docking, jumping and an item used from a hotkey.
#include "app/client_main.h"

#include "app/key_input.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/ship_actions.h"
#include "game/tutorial/tutorial.h"
#include "game/universe/universe_info.h"
#include "gui/input/controller_bindings.h"
#include "gui/input/input_device_manager.h"
#include "model/items/item.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/protocol.h"
#include "services/event_lines.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include "support/event_line_capture.h"
#include "support/packet_capture.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Feeds key events into an input device manager, runs key-action frames over a global registry of
// space objects, and checks the global state and the packets that result. The fixture registers
// one player ship and turns presses into frames: the event goes in, GameClock steps, then
// ProcessKeyActions runs. Tests read the traffic through PacketCapture, which SentPackets splits
// into type and payload, while one test talks to a scripted server process. Much of the state is
// global, such as TargetId, QuickKeyTable and the key-action hooks, so it has to be reset around
// each test.
constexpr int32_t kShipId = 500;
constexpr int32_t kBaseId = 600;
constexpr int32_t kWormholeId = 700;
constexpr int32_t kItemId = 900;
constexpr int16_t kItemType = 55;

using EventLines = EventLineCapture;

// The device manager is registered by address and the ship by raw pointer. The fixture has no
// delete for the ship: it goes in through addSob and out through ClearAllSobs. A test that changes
// globals not reset here, such as LoginState or the galaxies, has to put them back itself.
class ShipActionsTest : public testing::Test
{
protected:
    // The default bindings are loaded because the tests press the default keys by their codes.
    // Target, weapon, dock state and hotkeys go back to empty, since they are globals that outlive
    // a test.
    void SetUp() override
    {
        InstallGameStatusServices();
        input::ControllerBindings() = input::DefaultControllerBindings();
        input::SetInputDeviceManager(&devices_);
        ship_ = new Spaceship();
        ship_->SetId(kShipId);
        addSob(ship_);
        SetPlayerShipId(kShipId);
        TargetId = 0;
        CurrentWeaponItemId() = 0;
        DockReplyState = DOCK_NONE;
        QuickKeyTable.clear();
    }
    void TearDown() override
    {
        // Lets every key go, so that no held state passes to the next test.
        for (int32_t code = 1; code < input::InputDeviceManager::kKeyStates; ++code)
            devices_.OnEvent(KeyEvent(code, false));
        // The releases only reach the key actions in a frame, so one runs here while the ship, the
        // device manager and the hooks are still in place. The steps after it take those away.
        ProcessKeyActions();
        ClearAllSobs();
        SetPlayerShipId(0);
        input::SetInputDeviceManager(nullptr);
        GetKeyActionHooks() = {};
        QuickKeyTable.clear();
    }

    static irr::SEvent KeyEvent(int32_t code, bool down)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = static_cast<irr::EKEY_CODE>(code);
        event.KeyInput.PressedDown = down;
        return event;
    }
    // One frame in which the key went down and came up again, as a quick tap between two frames does.
    void Tap(int32_t code)
    {
        devices_.OnEvent(KeyEvent(code, true));
        devices_.OnEvent(KeyEvent(code, false));
        // The clock steps once for the whole tap, so the press and the release are both handled by
        // the single ProcessKeyActions call that follows.
        ++GameClock;
        ProcessKeyActions();
    }
    // One frame with the key going down, one with it coming up.
    void Press(int32_t code)
    {
        Hold(code, true);
        Hold(code, false);
    }
    // A frame: the key event, the clock's step (the player's ship is looked up once per clock value),
    // then the key actions.
    void Hold(int32_t code, bool down)
    {
        devices_.OnEvent(KeyEvent(code, down));
        ++GameClock;
        ProcessKeyActions();
    }

    // The id and position are set before addSob, which receives nothing but the object. The
    // returned pointer stays usable for moving the object or changing its relation until the
    // registry is cleared.
    template <class Object> Object* Place(int32_t id, double x, double y)
    {
        auto* object = new Object();
        object->SetId(id);
        object->m_x = x;
        object->m_y = y;
        addSob(object);
        return object;
    }
    // Kind 1 is what the tests use for a weapon. The usable flag and the equipped bit are
    // independent, so an item can be given that is equipped but is no weapon, or a weapon that is
    // not equipped.
    Item& GiveItem(int32_t id, int16_t type, int32_t kind, bool equipped, bool usable)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_typeId = type;
        item->m_kind = kind;
        item->m_quantity = 1;
        item->m_usable = usable ? 1 : 0;
        if (equipped)
            item->m_flags |= kItemEquipped;
        // The reference is taken before the move because the unique_ptr is null afterwards. It is
        // valid for as long as the ship keeps this very object.
        Item& kept = *item;
        ship_->AddItem(std::move(item));
        return kept;
    }

    input::InputDeviceManager devices_{nullptr};
    Spaceship* ship_ = nullptr;
};

// The packets' types and payloads.
struct Sent
{
    uint8_t type;
    std::vector<uint8_t> payload;
};
// Byte 2 of a packet is its type, and the payload starts after kPacketHeaderSize bytes. A captured
// packet must be at least that long, or the payload's range would be invalid.
std::vector<Sent> SentPackets(const PacketCapture& capture)
{
    std::vector<Sent> sent;
    for (const std::vector<uint8_t>& packet : capture.Packets())
        sent.push_back({packet[2], {packet.begin() + kPacketHeaderSize, packet.end()}});
    return sent;
}

// The thrust and turn bytes of a position report.
std::pair<int, int> Steering(const Sent& report)
{
    // The turn byte is read as signed so that a left turn compares as -1: a raw 255 becomes -1.
    // The payload must have at least 58 bytes, so check the packet's type first.
    return {report.payload[56], static_cast<int8_t>(report.payload[57])};
}

} // namespace

// Seven frames give five reports. The repeated W and the frame with both turn keys change nothing
// and send nothing; the other five frames each send one report.
TEST_F(ShipActionsTest, SteeringKeysReportEachChangeOfTheShipsSteeringOnce)
{
    PacketCapture capture;
    int autopilotStops = 0;
    // The hook's lambda captures nothing, so it reaches the local counter through this static
    // pointer.
    static int* stops = nullptr;
    stops = &autopilotStops;
    GetKeyActionHooks().autopilotStop = [] { ++*stops; };

    Hold('W', true);
    Hold('W', true);
    // Both events go straight to the device manager, without Hold, so that they fall in the same
    // frame. With Hold, A alone would first report a left turn.
    devices_.OnEvent(KeyEvent('A', true));
    devices_.OnEvent(KeyEvent('D', true));
    ProcessKeyActions(); // both turn keys: no turn, nothing changed
    Hold('D', false);    // left alone
    Hold('W', false);
    Hold('A', false);
    Hold(0x28, true); // brake on the arrow key
    const std::vector<Sent> sent = SentPackets(capture);
    ASSERT_EQ(sent.size(), 5u);
    for (const Sent& report : sent)
        EXPECT_EQ(report.type, 245);
    // In order: W down, D released with A still held, W up, A up, brake down. The entry {0, 0} is
    // the one that does not stop the autopilot, which leaves the four stops expected below.
    const std::pair<int, int> expected[] = {{1, 0}, {1, -1}, {0, -1}, {0, 0}, {2, 0}};
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(Steering(sent[i]), expected[i]) << i;
    EXPECT_EQ(ship_->m_thrustState, 2);
    EXPECT_EQ(autopilotStops, 4) << "every change to a steering that moves stops the autopilot";
}

TEST_F(ShipActionsTest, TheAutopilotKeyFliesToTheGalaxyChosenOnTheOpenMapElseToTheTarget)
{
    constexpr int32_t kOtherShipId = 501;
    Spaceship* other = Place<Spaceship>(kOtherShipId, 800, -300);
    other->m_ownerId = ship_->m_ownerId = 3; // seen
    Press('V');
    EXPECT_EQ(AutopilotState, AP_OFF) << "no target";
    TargetId = kOtherShipId;
    // The real AutopilotStop is hooked in so that the W key further down can end the flight; the
    // key actions reach it through this hook.
    GetKeyActionHooks().autopilotStop = &AutopilotStop;
    Press('V');
    EXPECT_EQ(AutopilotState, AP_TO_POINT);
    EXPECT_EQ(Autopilot().targetX, 800);
    EXPECT_EQ(Autopilot().targetY, -300);
    Hold('W', true);
    EXPECT_EQ(AutopilotState, AP_OFF) << "manual thrust takes over";
    Hold('W', false);

    // Static, so that the lambda without captures can read it.
    static bool mapOpen = false;
    // The galaxy id is written in either case; the return value says whether the open map's choice
    // counts.
    GetKeyActionHooks().openGalaxyMapChoice = [](int32_t& galaxyId)
    {
        galaxyId = 2;
        return mapOpen;
    };
    CurrentGalaxyId = 1;
    // Galaxy 1 links directly to galaxy 2, so the route from the current galaxy is the single hop
    // {2}. TargetId still names the other ship, so the result also shows that the map's choice
    // goes before the target.
    galaxies[1].links = {2};
    mapOpen = true;
    Press('V');
    EXPECT_EQ(AutopilotState, AP_GALAXY_ROUTE);
    EXPECT_EQ(Autopilot().route, std::list<int32_t>{2});
    // The flight, the galaxies and the current galaxy are globals that TearDown leaves alone, so
    // they are put back here.
    AutopilotStop();
    galaxies.clear();
    CurrentGalaxyId = 0;
}

TEST_F(ShipActionsTest, TheExitReportsTheShipsLastPositionOnlyWhileLoggedIn)
{
    PacketCapture capture;
    ++GameClock; // a new frame: the player's ship is looked up again
    // The exchange sets the character-list state and hands back the old one in a single step, for
    // restoring later.
    const int32_t previous = LoginState.exchange(kLoginStateCharacterList);
    SendExitReports();
    EXPECT_TRUE(SentPackets(capture).empty());
    LoginState = kLoginStateInGame;
    SendExitReports();
    // Restored before the assertion below, because a failing ASSERT leaves the test at once and
    // would pass the in-game state on to the next one.
    LoginState = previous;
    const std::vector<Sent> sent = SentPackets(capture);
    // One capture covers both calls, so a single packet here belongs to the call made in the game.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 245) << "a position report";
}

// The choice goes 0, 11, 12, 11: the first shot picks 11, the weapon key moves to 12 for the
// second shot, and the next press wraps round. Items 13 and 14 are passed over.
TEST_F(ShipActionsTest, FireUsesTheChosenWeaponAndTheWeaponKeyCyclesTheEquippedOnes)
{
    // Item 12 is given before 11, so expecting 11 as the first weapon shows that the cycle does
    // not follow the order of giving.
    GiveItem(12, 1, 1, true, false);
    GiveItem(11, 1, 1, true, false);
    GiveItem(13, 1, 1, false, false); // not equipped
    GiveItem(14, 2, 3, true, true);   // not a weapon
    TargetId = 77;
    PacketCapture capture;
    Press(0x20);
    EXPECT_EQ(CurrentWeaponItemId(), 11) << "without a choice the first equipped weapon";
    Press('E');
    Press(0x20);
    Press('E');
    EXPECT_EQ(CurrentWeaponItemId(), 11) << "past the last one the first again";
    const std::vector<Sent> sent = SentPackets(capture);
    ASSERT_EQ(sent.size(), 2u);
    // Four little-endian 32-bit values: the weapon's item id, a 1, the target 77, and the player's
    // ship, 0x1F4 = 500. The second shot differs in the item id alone.
    const std::vector<uint8_t> first = {11, 0, 0, 0, 1, 0, 0, 0, 77, 0, 0, 0, 0xF4, 1, 0, 0};
    const std::vector<uint8_t> second = {12, 0, 0, 0, 1, 0, 0, 0, 77, 0, 0, 0, 0xF4, 1, 0, 0};
    EXPECT_EQ(sent[0].type, 22);
    EXPECT_EQ(sent[0].payload, first);
    EXPECT_EQ(sent[1].payload, second);
}

// The digit keys count from 1 and the slots from 0. Slots 0, 1 and 3 are filled, so key 3 meets a
// gap and key 5 lies past the last filled slot; both give the same warning.
TEST_F(ShipActionsTest, HotkeysWarnSelectUseOrEquip)
{
    EventLines events;
    PacketCapture capture;
    GiveItem(21, 5, 1, true, false);                    // a weapon
    Item& shield = GiveItem(22, 6, 4, false, false);    // equippable only
    shield.m_equippable = 1;
    GetHotkeySlot(0) = {5, 21, "Blaster", 1, 3, {}};
    // The ship has no item 999, so the lookup falls back to type 6 and finds item 22. That is the
    // id the equip packet must carry.
    GetHotkeySlot(1) = {6, 999, "Shield", 4, 2, {}};    // found by its type
    GetHotkeySlot(3) = {7, 31, "%n%s Gadget", 2, 2, {}}; // gone; the name is not a format
    Press('1');
    EXPECT_EQ(CurrentWeaponItemId(), 21);
    Press('2');
    Press('3');
    Press('4');
    devices_.OnEvent(KeyEvent('5', true));
    ProcessKeyActions();
    ASSERT_EQ(events.lines.size(), 3u);
    EXPECT_EQ(events.lines[0], L"Hotkey 3 is not assigned.");
    EXPECT_EQ(events.lines[1], L"You don't seem to have a %n%s Gadget any more.");
    EXPECT_EQ(events.lines[2], L"Hotkey 5 is not assigned.");
    const std::vector<Sent> sent = SentPackets(capture);
    // Choosing the weapon with key 1 is local and the three warnings send nothing, so the equip
    // request is the only packet.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 16) << "equip";
    EXPECT_EQ(sent[0].payload, (std::vector<uint8_t>{22, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(ShipActionsTest, CommandsPreviousModifierHideAndTheChatsInputLine)
{
    Hold('I', true);
    EXPECT_TRUE(KeyCommandState["mINVENTORY"]);
    EXPECT_FALSE(KeyCommandState["mOPTIONS"]);
    EXPECT_FALSE(KeyCommandState["not a command"]);
    // A second key-down without a release, as key repeat sends it. The command must not fire
    // again.
    Hold('I', true);
    EXPECT_FALSE(KeyCommandState["mINVENTORY"]) << "only in the frame the key went down";
    Hold(0x10, true);
    Hold(0x7B, true);
    EXPECT_TRUE(mPREVIOUSMODIFIER);
    EXPECT_TRUE(IsActionActive(input::kHideUi));
    EXPECT_TRUE(KeyCommandState["mHIDE_UI"]);
    Hold(0x7B, true);
    EXPECT_TRUE(KeyCommandState["mHIDE_UI"]) << "while held";
    // Action numbers outside the range read as not active.
    EXPECT_FALSE(IsActionActive(-1));
    EXPECT_FALSE(IsActionActive(4000));

    // While the chat's input line takes the keys nothing changes and nothing is sent.
    static bool typing = true;
    GetKeyActionHooks().typingActive = [] { return typing; };
    PacketCapture capture;
    typing = false;
    // The key is still down from the start of the test. Without this release, the next key-down
    // would count as a repeat and the command would stay false.
    Hold('I', false);
    Hold('I', true);
    ASSERT_TRUE(KeyCommandState["mINVENTORY"]);
    typing = true;
    Hold('W', true);
    EXPECT_FALSE(KeyCommandState["mINVENTORY"]) << "a command does not repeat while the keys type";
    EXPECT_TRUE(KeyCommandState["mHIDE_UI"]) << "the held hide key stays held";
    // The release comes while typing, so the modifier keeps its old value. The same release after
    // typing ends is what clears it.
    Hold(0x10, false);
    EXPECT_TRUE(mPREVIOUSMODIFIER);
    EXPECT_TRUE(capture.Packets().empty());
    typing = false;
    Hold(0x10, false);
    EXPECT_FALSE(mPREVIOUSMODIFIER);
    // W went down while typing and sent nothing then. The first frame after typing finds it held
    // and reports the thrust once.
    EXPECT_EQ(capture.Packets().size(), 1u) << "the thrust key held through the typing now counts";
}

// In the toggle mode the three presses of the hide key go hidden, shown, hidden. The last one
// leaves the interface hidden on purpose, so that switching the mode off has something to undo.
TEST_F(ShipActionsTest, TheHideKeyHidesWhileHeldOrAsAToggleFromPressToPress)
{
    Hold(0x7B, true);
    EXPECT_TRUE(InterfaceHiddenByKey());
    Hold(0x7B, false);
    EXPECT_FALSE(InterfaceHiddenByKey());
    HideInterfaceToggles = true;
    Press(0x7B);
    EXPECT_TRUE(InterfaceHiddenByKey()) << "hidden after the key is released";
    EXPECT_TRUE(KeyCommandState["mHIDE_UI"]);
    Hold('W', true);
    EXPECT_TRUE(InterfaceHiddenByKey()) << "other keys leave it";
    Hold('W', false);
    Press(0x7B);
    EXPECT_FALSE(InterfaceHiddenByKey());
    Press(0x7B);
    HideInterfaceToggles = false;
    // The hidden state is worked out in a frame, so some key event is needed after the mode
    // changes. W is used because it has no part in hiding.
    Hold('W', true);
    EXPECT_FALSE(InterfaceHiddenByKey()) << "back to normal, the key is not held";
    Hold('W', false);
}

// Each targeting key starts from the target the previous one left, so the order of the presses
// matters. Adding or moving one changes the expected ids after it.
TEST_F(ShipActionsTest, TargetingKeysGoBackWithTheModifierAndMarkKeysTellTheServer)
{
    // Past the objects' first detection interval.
    GameClock += 1000;
    PacketCapture capture;
    Press(0x75);
    EXPECT_TRUE(capture.Packets().empty()) << "no target to mark";
    Place<SpaceBase>(kBaseId, 50, 0);
    Place<Wormhole>(kWormholeId, -50, 0);
    Spaceship* hostile = Place<Spaceship>(800, 80, 10);
    // Relation 1 is what the hostile key looks for; the ship with relation 3 below is the friendly
    // key's.
    hostile->m_relation = 1;
    hostile->m_ownerId = 42;
    Place<Spaceship>(801, 100, 0)->m_relation = 3;

    Press('Z');
    Press('Z');
    Hold(0x10, true);
    Press('Z');
    Hold(0x10, false);
    Press('T');
    Press('H');
    Press('N');
    Press('K');
    Press('X');
    Hold(0x10, true);
    Press('K');
    Hold(0x10, false);
    Press(0x75);

    std::vector<int32_t> targets;
    std::vector<Sent> others;
    for (const Sent& sent : SentPackets(capture))
    {
        // A packet of type 23 with four payload bytes is a target choice. Its two low bytes are
        // enough for the ids used here: 800 arrives as 0x20, 0x03 and gives 0x20 | 0x03 << 8.
        if (sent.type == 23 && sent.payload.size() == 4)
            targets.push_back(sent.payload[0] | sent.payload[1] << 8);
        else
            others.push_back(sent);
    }
    // Next, next, previous; the nearest ship (a tie: the lower id), the next hostile (only itself), the next
    // friendly; the next kind after ships wraps to the wormhole, the next of its kind is itself; the
    // previous kind wraps back to the ships.
    EXPECT_EQ(targets, (std::vector<int32_t>{600, 700, 600, 800, 800, 801, 700, 700, 800}));
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].type, 100);
    // The marked ship's owner id 42, then its object id 0x320 = 800, both little-endian 32-bit,
    // then the mark's text with its closing zero.
    const std::vector<uint8_t> mark = {42, 0, 0, 0, 0x20, 0x03, 0, 0, 'e', 'n', 'e', 'm', 'y', 0};
    EXPECT_EQ(others[0].payload, mark);
}

// A tap that begins and ends between two frames acts once, in the next frame, and a tap in each of two
// frames acts twice.
TEST_F(ShipActionsTest, ATapBetweenTwoFramesActsOnce)
{
    GameClock += 1000;
    Place<SpaceBase>(kBaseId, 50, 0);
    Place<Wormhole>(kWormholeId, -50, 0);
    PacketCapture capture;
    // The key is up before and after the frame, so comparing its state between frames would miss
    // the tap. It has to be kept from the key-down event.
    Tap('Z');
    Tap('Z');
    std::vector<int32_t> targets;
    for (const Sent& sent : SentPackets(capture))
        if (sent.type == 23 && sent.payload.size() == 4)
            targets.push_back(sent.payload[0] | sent.payload[1] << 8);
    // Two taps, two targets. A tap acting on both its press and its release would give four.
    EXPECT_EQ(targets, (std::vector<int32_t>{600, 700}));
}

TEST_F(ShipActionsTest, DockJumpAndHotkeyAgainstTheServer)
{
    TestServerProcess server("ship-actions");
    ASSERT_GT(server.Port(), 0);
    QuorvaneProtocol protocol;
    ASSERT_TRUE(protocol.Open("127.0.0.1", server.Port(), true, "", ""));
    // The server's lines are read in the order they come, so this one has to be taken before the
    // replies to the keys.
    EXPECT_EQ(server.ReadLine(), "asked-for-globals");
    EventLines events;

    // Without a ship (the login screen) the dock key does nothing.
    SetPlayerShipId(0);
    // Press steps the clock, which makes the key actions look the ship up again and find none.
    // Setting the id alone would not be enough.
    Press('R');
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(DockReplyState, DOCK_NONE);
    SetPlayerShipId(kShipId);

    // Out of reach (the reach is at least 100 beyond touching, 200 here): a warning and nothing sent.
    SpaceBase* base = Place<SpaceBase>(kBaseId, 201, 0);
    Press('R');
    EXPECT_EQ(DockReplyState, DOCK_REFUSED);
    ASSERT_EQ(events.lines.size(), 1u);
    EXPECT_EQ(events.lines[0], L"Cannot dock: Not in range.");
    base->m_x = 150;
    // The earlier refusal does not block a new request: the state goes from DOCK_REFUSED to
    // DOCK_SENT once the base is within the 200.
    Press('R');
    EXPECT_EQ(DockReplyState, DOCK_SENT);
    EXPECT_EQ(server.ReadLine(), "dock-asked");

    Place<Wormhole>(kWormholeId, 0, 99);
    Press('F');
    EXPECT_EQ(server.ReadLine(), "jump-asked");

    // Usable and not equipped, with a kind other than a weapon's, so the hotkey uses the item and
    // neither selects nor equips it.
    GiveItem(kItemId, kItemType, 2, false, true);
    GetHotkeySlot(1) = {kItemType, kItemId, "Repair Kit", 2, 7, {}};
    Press('2');
    EXPECT_EQ(server.ReadLine(), "item-used");
    protocol.Logout();
    // The script's verdict is read after the logout, and the exit code is checked as well, so a
    // server that stops early does not pass.
    EXPECT_EQ(server.ReadLine(), "passed");
    EXPECT_EQ(server.Wait(), 0);
}

TEST_F(ShipActionsTest, TheTutorialLearnsOfSteeringFiringTheSuperItemAndInputInSpace)
{
    // The tutorial's counters and occurrences are globals outside the fixture's reset, so they are
    // cleared before and after.
    ClearTutorialForTests();
    GiveItem(11, 1, 1, true, false);
    // The item is recognised by its name, so the item and its hotkey slot both carry the
    // tutorial's constant.
    GiveItem(31, 7, 5, false, true).m_name = tutorial::kSuperItemName;
    GetHotkeySlot(0) = {7, 31, tutorial::kSuperItemName, 5, 2, {}};
    TargetId = 77;
    PacketCapture capture;
    GameClock = 5000;
    Hold(0x28, true); // brake
    // Hold stepped the clock to 5001 before the key was handled, so the comparison is with
    // GameClock and not with 5000.
    EXPECT_EQ(ActivityTime, GameClock) << "a ship-control key is input in space";
    EXPECT_EQ(BrakeUsed + ThrustUsed + TurnUsed, 1);
    Hold(0x28, false);
    Hold('W', true);
    EXPECT_EQ(ThrustUsed, 1);
    EXPECT_EQ(TurnUsed, 0);
    Hold('A', true);
    EXPECT_EQ(TurnUsed, 1);
    EXPECT_EQ(FireUsed, 0);
    Press(0x20);
    EXPECT_EQ(FireUsed, 1);
    // Counted first, because operator[] on the next line would create an entry that is not there
    // and hide that nothing was recorded.
    ASSERT_EQ(TutorialOccurrences.count(tutorial::kFireWeaponCode), 1u);
    const tutorial::Occurrence& fired = TutorialOccurrences[tutorial::kFireWeaponCode];
    EXPECT_EQ(fired.value, 77);
    EXPECT_EQ(fired.secondValue, 11) << "the weapon fired";
    Press('1');
    ASSERT_EQ(TutorialOccurrences.count(tutorial::kSuperItemCode), 1u);
    const tutorial::Occurrence& used = TutorialOccurrences[tutorial::kSuperItemCode];
    EXPECT_EQ(used.value, 77);
    EXPECT_EQ(used.text, tutorial::kSuperItemName);
    ClearTutorialForTests();
}
