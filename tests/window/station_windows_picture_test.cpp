// The station windows as the client builds them from the dialog list, each driven by its real manager: the
// station window on its General, Trade, Storage, Skills and Neural Replacement pages, the paint-job window
// with its turning previews of a hull in each paint job, and the vendor price dialog.
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "hud/hud_install.h"
#include "hud/item_preview.h"
#include "logic/character/neural_replacement_manager.h"
#include "logic/character/skillz_manager.h"
#include "logic/inventory/items_manager.h"
#include "logic/inventory/tsl_manager.h"
#include "logic/station/control_manager.h"
#include "logic/station/general_prop_manager.h"
#include "logic/station/ships_manager.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_manager.h"
#include "logic/station/trade_prop_manager.h"
#include "model/items/skill_sets.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/bufio.h"
#include "net/server_globals.h"
#include "messages/message_catalogue.h"
#include "net/dispatcher.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "rendering/single_object_view.h"
#include "visage/declarations/station_builders.h"
#include "visage/declarations/visage_factory.h"
#include "visage/indexed_visage_factory.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/named_visage_factory.h"
#include "visage/visage_builders.h"
#include "visage/visage_cache.h"
#include "visage/visage_skin.h"
#include "services/calendar_clock.h"
#include "support/fake_character_host.h"
#include "support/fake_inventory_host.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include "dialogs_picture.h"
#include "station_picture_host.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{

constexpr int32_t kBaseId = 600;

// Gives the trade page fixed answers: tooltips, chat input and the vendor dialog do nothing, and
// the cursor rests at the origin, so the picture doesn't depend on the mouse.
class PictureTradeHost final : public TradeHost
{
public:
    bool ShowItemTooltip(int16_t) override { return false; }
    void HideItemTooltip() override {}
    // Returns the id itself, widened character by character, so a text fetched through this host
    // shows as its key and not as the string table's entry.
    std::wstring GetString(const std::string& id) override { return std::wstring(id.begin(), id.end()); }
    void CursorPosition(int32_t& x, int32_t& y) override { x = y = 0; }
    void AppendToChatInput(const std::wstring&) override {}
    void OpenVendorDialog() override {}
    std::string SkillSetName() override { return "Default"; }
    bool CreateShipRenderTarget() override { return false; }
};

// The control page's dialogs from the picture's dialog factory, shown where the picture wants them.
class PictureControlHost final : public ControlHost
{
public:
    // Holds only a reference, so the factory has to outlive the host; in the tests it belongs to
    // the fixture.
    explicit PictureControlHost(qvgui::QVGUIFactory& dialogs) : dialogs_(dialogs) {}
    void ShowDialog(const std::string& dialog) override { dialogs_.CreateGuiDialog(irr::core::stringw(dialog.c_str())); }

private:
    qvgui::QVGUIFactory& dialogs_;
};

// The ships page's menus and inventories stay out of the pictures; the paint-job previews show in the
// picture's dialogs.
class PictureShipsHost final : public ShipsHost
{
public:
    // Leaves dialogs_ null, which turns ShowSkinPreview into a no-op; the ships page test uses
    // this form and needs no preview scene.
    PictureShipsHost() = default;
    explicit PictureShipsHost(qvgui::QVGUIFactory& dialogs) : dialogs_(&dialogs) {}
    void CursorPosition(int32_t& x, int32_t& y) override { x = y = 0; }
    void SetupShipsMenus(bool, const std::wstring&, bool) override {}
    // Returns null, so a caller gets no inventory manager and must cope without one.
    std::unique_ptr<InventoryManager> CreateInventoryWindow(const std::string&, int32_t) override { return nullptr; }
    void ShowMainInventory() override {}
    bool Foreground() override { return true; }
    // Looks the skin dialog up on each call instead of keeping its element, so no pointer is held
    // to a window that may be rebuilt or closed.
    void ShowSkinPreview(int32_t slot, int32_t visageId, const VisageSkin* skin) override
    {
        if (dialogs_ != nullptr)
            ShowPaintJobPreview(dialogs_->GetTopLevelElementForGuiDialog(ShipsManager::kSkinDialog), slot, visageId,
                                skin);
    }

private:
    qvgui::QVGUIFactory* dialogs_ = nullptr;
};

// What the previews draw a hull with: the declarations and builders of the sample data, the materials, the
// scene graphs and the single object view.
class PreviewScene
{
public:
    // The global services receive addresses of this object's members, so it must stay alive while
    // a preview can be drawn. The declarations are loaded before the factory is published, so
    // whoever asks for it finds them there.
    explicit PreviewScene(irr::IrrlichtDevice* device)
        : registry_(device->getVideoDriver()), rendering_(device, nullptr), view_(&rendering_, device->getSceneManager())
    {
        // Set before the graph scene manager is installed, because the function passed there reads
        // this static each time it is called.
        scene = device->getSceneManager();
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return scene; });
        factory_.LoadDeclarations("./");
        SetVisageFactory(&factory_);
        RegisterDeclarationBuilders(indexed_, named_);
        registry_.RegisterAll(true);
        materials::SetCustomMaterials(&registry_);
        rendering::SetSingleObjectView(&view_);
    }
    ~PreviewScene()
    {
        // The cached visages and the nodes waiting for deletion go first, while the view, the
        // materials and the scene manager they may refer to are still installed. The globals are
        // then cleared before the members they point at are destroyed.
        ClearVisageCache();
        DrainDeletedNodes();
        rendering::SetSingleObjectView(nullptr);
        materials::SetCustomMaterials(nullptr);
        GetDeclaredVisageBuilders() = {};
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
        scene = nullptr;
    }
    // A copy's destructor would clear the globals while the first object still relied on them, so
    // copying is ruled out.
    PreviewScene(const PreviewScene&) = delete;
    PreviewScene& operator=(const PreviewScene&) = delete;

    // Static so that a lambda without captures can return it. It holds one scene at a time, so two
    // of these objects can't be alive together.
    static inline irr::scene::ISceneManager* scene = nullptr;

private:
    // The callback ignores both strings it is given.
    VisageFactory factory_{[](const std::string&, const std::string&) {}};
    IndexedVisageSceneGraphFactory indexed_;
    NamedVisageSceneGraphFactory named_;
    materials::CustomMaterials registry_;
    // Must stay declared before view_, which is built with its address; members are built in the
    // order of declaration and destroyed in reverse.
    rendering::RenderingManager rendering_;
    rendering::SingleObjectView view_;
};

// Answers AskList with false in every case, so no list dialog is opened from the general page.
class PictureGeneralPropHost final : public GeneralPropHost
{
public:
    bool AskList(const std::string&, const std::string&, const std::vector<std::string>&, const std::vector<ListRow>&,
                 qvgui::SlotHolder*, const std::string&) override
    {
        return false;
    }
};

// Writes the kind into both m_kind and m_type, so the two agree for each item made here. The item
// id, quantity and flags keep their defaults; the storage and items tests set them afterwards.
std::unique_ptr<Item> Good(int16_t typeId, const std::string& name, int32_t kind, int16_t tech, int32_t size,
                           uint8_t tier)
{
    auto item = std::make_unique<Item>();
    item->m_typeId = typeId;
    item->m_name = name;
    item->m_kind = kind;
    item->m_type = kind;
    item->m_techLevel = tech;
    item->m_size = size;
    item->m_qualityTier = tier;
    return item;
}

// Takes the sell price first, then the buy price. Values(12, 9, 400) gives a sell price of 12, a
// buy price of 9 and a stock of 400 out of the fixed maximum of 1000.
StationGoodValues Values(int64_t sell, int64_t buy, int32_t stock)
{
    StationGoodValues values;
    values.sellPrice = sell;
    values.buyPrice = buy;
    values.maxStock = 1000;
    values.stock = stock;
    return values;
}

// Docked at a station that is not run by a player.
class StationWindowsPicture : public DialogsPicture
{
public:
    void SetUp() override
    {
        DialogsPicture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be checked here before anything is built on it.
        if (HasFatalFailure())
            return;
        InstallGameStatusServices();
        // Handed to the game state by addSob below; the fixture keeps a plain pointer for the
        // tests to change and never deletes it itself.
        base = new SpaceBase();
        base->SetId(kBaseId);
        base->m_name = "Harbor Nine";
        // The bits make 0x5. DockOnTab replaces them with 0x3, which drops 0x4, the bit that keeps
        // the doctor's tab off the list.
        base->m_baseFlags = 0x4 | 0x1;
        addSob(base);
        // Has to equal the id given to the base above, since the docked base is known by its id
        // and not by a pointer.
        dockedBaseId = kBaseId;
        PlayerCredits = 1234567;
    }
    // Runs after the test body has ended, so the managers the test held as locals are already gone
    // when the game state is reset. The base class comes last, in the reverse order of SetUp.
    void TearDown() override
    {
        ResetGameStatus();
        dockedBaseId = 0;
        PlayerCredits = 0;
        DialogsPicture::TearDown();
    }

    // The name comes from the fixture's base, even in the control page test, which points
    // dockedBaseId at another base.
    void Dock(StationManager& station) { DockStation(station, *dialogs, base->m_name); }
    // Docks on the tab of that caption at a station that trains skills and has a doctor (only stations
    // without the "not player run" flag list the doctor's tab).
    void DockOnTab(StationManager& station, const wchar_t* caption)
    {
        // Replaces the whole flag word instead of adding to it, and does so before docking,
        // because the row of tabs is decided by the flags.
        base->m_baseFlags = 0x1 | 0x2;
        Dock(station);
        ShowStationTab(station, *dialogs, caption);
    }

    SpaceBase* base = nullptr;
    // Belongs to the fixture, so it exists before a manager is built and is still there after the
    // last one is gone.
    PacketCapture capture;
};

// The station window with a trainer's or doctor's window whose dialogs and texts are the picture's.
template <class Manager> struct DoctorsStation
{
    // The order of the members matters: station is built on host and manager on characterHost, so
    // each host must be declared before its user. The manager isn't registered with logic, so the
    // tests that use this struct have nothing to unregister.
    explicit DoctorsStation(StationWindowsPicture& picture)
        : host(*picture.dialogs), station(picture.Registry(), host), characterHost(Dialogs(picture)),
          manager(picture.Registry(), characterHost)
    {
    }
    // Returns the host by value, but its dialogs and gui are plain pointers and its strings
    // function refers to the picture, so the result is good only while the fixture lives.
    static FakeCharacterHost Dialogs(StationWindowsPicture& picture)
    {
        FakeCharacterHost characterHost;
        characterHost.dialogs = picture.dialogs.get();
        characterHost.gui = picture.gui->environment;
        // Texts come from the picture's own dialog factory here, unlike the trade host, which
        // hands back the id.
        characterHost.strings = [&picture](const char* id)
        { return std::wstring(picture.dialogs->GetString(id).c_str()); };
        return characterHost;
    }

    PictureStationHost host;
    StationManager station;
    FakeCharacterHost characterHost;
    Manager manager;
};

TEST_F(StationWindowsPicture, TheStationWindowOnItsGeneralPage)
{
    PictureStation stationWindow(*dialogs, Registry(), logic);
    StationManager& station = stationWindow.station;
    PictureGeneralPropHost generalHost;
    GeneralPropManager general(Registry(), generalHost);
    // Logic keeps the address of a local, so the registration must be matched by the
    // UnregisterHandler at the end of the test.
    logic.RegisterHandler(GeneralPropManager::kName, &general);
    ASSERT_TRUE(Load());
    general.SetSpacePoints(4);
    general.SetFullServiceStatus(true, 0);
    Dock(station);
    general.SetDescriptionText("Harbor Nine keeps the lanes of the inner belt supplied: ore, fuel cells and hull "
                               "plating at fair prices, a repair dock open day and night.");
    general.SetFullServiceVisible(true);
    // The station's missions (available, complete, in progress, locked, inactive) and the palace's rankings.
    const std::vector<uint8_t> missions = WireBytes()
                                              .I16(11).U8(0).Str("Ore Run").Str("Dock Chief").U8(1).U8(0)
                                              .I16(12).U8(1).Str("Clear the Lane").Str("Warden Kell").U8(2).U8(0)
                                              .I16(13).U8(2).Str("Salvage Drift").Str("Broker Ilo").U8(3).U8(0)
                                              .I16(14).U8(0).Str("Survey").Str("Archivist").U8(4).U8(2);
    // Reads from the vector's memory, which is why the bytes are held in a named local until
    // ReadMissionList is done.
    BufIn in(missions.data(), static_cast<uint32_t>(missions.size()));
    // The count is passed beside the buffer and must match the records written above: four
    // missions with the ids 11 to 14.
    general.ReadMissionList(4, in);
    // The places run 1, 2, 3 and then 11, so the list also holds a row that doesn't follow on from
    // the one before it.
    general.SetInfluenceRankings("Iron Crowns", false, {{"Iron Crowns", 1234567, 1}, {"Lane Keepers", 98000, 2},
                                                         {"Drift Union", 4500, 3}, {"Solo Wardens", 12, 11}});
    EXPECT_EQ(station.CurrentTabDialog(), "generalDialog");
    Expect("station_general");
    logic.UnregisterHandler(GeneralPropManager::kName, &general);
}

TEST_F(StationWindowsPicture, TheTradePageWithTheStationsGoods)
{
    PictureStation stationWindow(*dialogs, Registry(), logic);
    StationManager& station = stationWindow.station;
    PictureTradeHost tradeHost;
    TradePropManager trade(Registry(), tradeHost);
    logic.RegisterHandler(TradePropManager::kName, &trade);
    ASSERT_TRUE(Load());
    Dock(station);
    // As the open-trade message does: the "Trade" caption selected in the tab row, then the page.
    PickStationTab(*dialogs, L"Trade");
    station.SetTradeTab();
    trade.AddGood(Good(20, "Iron Ore", 0, 0, 1, 0), Values(12, 9, 400), nullptr, 1);
    // Gold Ore has a stock of 0 and the Aegis Shield below a buy price of 0, so the list covers
    // both zero cases beside ordinary goods.
    trade.AddGood(Good(21, "Gold Ore", 0, 0, 1, 0), Values(85, 70, 0), nullptr, 1);
    trade.AddGood(Good(10, "Ion Lance", 1, 3, 2, 3), Values(2500, 1800, 6), nullptr, 1);
    trade.AddGood(Good(11, "Rail Driver", 1, 0, 4, 2), Values(4800, 3900, 2), nullptr, 1);
    trade.AddGood(Good(30, "Aegis Shield", 2, 0, 6, 4), Values(9900000, 0, 1), nullptr, 1);
    // Closes the list after the last good; the choice of a row comes after it, when the list is
    // complete.
    trade.GoodsListEnd();
    // The row is named by the good's type id as text: 11 is the Rail Driver.
    trade.OnItemchanged(L"11");
    Expect("station_trade");
    logic.UnregisterHandler(TradePropManager::kName, &trade);
}

TEST_F(StationWindowsPicture, TheStoragePageDockedAtTheLocker)
{
    PictureStation stationWindow(*dialogs, Registry(), logic);
    StationManager& station = stationWindow.station;
    FakeInventoryHost lockerHost;
    TSLManager locker(Registry(), lockerHost);
    logic.RegisterHandler(TSLManager::kName, &locker);
    ASSERT_TRUE(Load());
    Dock(station);
    PickStationTab(*dialogs, L"Storage");
    station.SetTSLTab();
    // The locker's id and status are filled in by hand before the items, in place of the server's
    // answer.
    locker.SetContainerId(4400);
    // Designated initialisers must follow the order in which the members are declared, so a
    // reordering of the struct has to be repeated here.
    locker.locker = {.statusReceived = true, .galaxyId = 3, .galaxyName = L"Inner Belt", .baseId = kBaseId,
                     .baseName = L"Harbor Nine", .transferCost = 0, .credits = 2750000, .capacity = 400,
                     .upgradeCost = 125000};
    struct Stored
    {
        int32_t id;
        const char* name;
        int32_t kind;
        int32_t quantity;
        uint8_t tier;
        uint8_t flags;
    };
    // The quantities are 120, 2, 1, 6 and 1, which makes 130 pieces of size 1 against the capacity
    // of 400 set above. One stack is pinned and the rest carry no flags.
    for (const Stored& s : {Stored{1, "Iron Ore", 0, 120, 0, 0}, Stored{2, "Ion Lance", 1, 2, 3, kItemPinned},
                            Stored{3, "Aegis Shield", 2, 1, 4, 0}, Stored{4, "Repair Drone", 12, 6, 2, 0},
                            Stored{5, "Sealed Orders", 15, 1, 1, 0}})
    {
        // The same number serves as type id and as item id, and it is narrowed to 16 bits for the
        // type.
        std::unique_ptr<Item> item = Good(static_cast<int16_t>(s.id), s.name, s.kind, 0, 1, s.tier);
        item->m_itemId = s.id;
        item->m_quantity = s.quantity;
        item->m_flags = s.flags;
        locker.AddItem(std::move(item));
    }
    // Selects the item with id 2, the Ion Lance, before the refresh, so the rows are laid out with
    // the choice already made.
    locker.OnSelectTSLItems(L"2");
    locker.RefreshTSLItems();
    Expect("station_storage");
    logic.UnregisterHandler(TSLManager::kName, &locker);
}

TEST_F(StationWindowsPicture, TheSkillsPageWithAChosenSkill)
{
    // Skill levels, points and skill sets are globals that other tests share, so they are copied
    // here and put back at the end.
    const std::map<int16_t, int16_t> savedLevels = skillLevels;
    const int32_t savedPoints = PlayerSkillPoints;
    const std::map<std::string, SkillSet> savedSets = SkillSets;
    SkillSet set;
    // Must equal the length of each list below, since the lists are parallel: entry 2 of every one
    // of them describes Deep Core Mining.
    set.count = 5;
    set.names = {"Piloting", "Mining", "Deep Core Mining", "Trade", "Shield Tuning"};
    set.descriptions = {"Steers your ship.", "Mines ore from asteroids.",
                        "Reaches the rich ore deep inside the largest asteroids.", "Better prices at every station.",
                        "Keeps your shields up."};
    set.maxLevels = {10, 5, 3, 10, 1};
    // Each entry is the index of the skill needed first. Deep Core Mining at index 2 needs index
    // 1, Mining, while -1 points at no skill.
    set.requiredSkills = {-1, -1, 1, -1, -1};
    SkillSets[kDefaultSkillSetName] = set;
    {
        // The inner block ends the life of the manager and station before the saved globals are
        // put back.
        DoctorsStation<SkillzManager> docked(*this);
        StationManager& station = docked.station;
        SkillzManager& skillz = docked.manager;
        ASSERT_TRUE(Load());
        PlayerSkillPoints = 14;
        // Gives the player Mining at level 2 of 5 and no entry for another skill.
        skillLevels = {{1, 2}};
        DockOnTab(station, L"Skills"); // asks for the station's list and empties the table
        ASSERT_EQ(station.CurrentTabDialog(), "skillzDialog");
        // Filled after docking, because docking empties the table. The keys are skill indexes, so
        // Mining, Deep Core Mining and Shield Tuning are offered while Piloting and Trade are not.
        // The last number of each entry, 5, 3 and 1, agrees with maxLevels.
        skillz.stationSkills = {{1, {0, 3, "", 25'000, 5}}, {2, {1, 1, "Drill Bit", 0, 3}}, {4, {0, 1, "", 0, 1}}};
        skillz.UpdateSkillzTable();
        // Index 2 is Deep Core Mining, the one skill in the set with a requirement, so the page is
        // drawn for a skill that depends on another.
        skillz.SetStationSkills(2);
        Expect("skill_training_page");
    }
    skillLevels = savedLevels;
    PlayerSkillPoints = savedPoints;
    SkillSets = savedSets;
}

TEST_F(StationWindowsPicture, TheUntrainingPageAtItsResetChoice)
{
    const double savedLevel = PlayerCharacterLevel;
    {
        DoctorsStation<SkillzManager> docked(*this);
        StationManager& station = docked.station;
        SkillzManager& skillz = docked.manager;
        ASSERT_TRUE(Load());
        PlayerCharacterLevel = 42;
        // Picking this caption leads to the untraining dialog, as the assertion below confirms;
        // the story page needs the further step that the next test takes.
        DockOnTab(station, L"Neural Replacement");
        ASSERT_EQ(station.CurrentTabDialog(), "untrainDialog");
        skillz.OnUntraining(L""); // the untrain button: the operation explained, the choice shown
        Expect("untraining_page");
    }
    PlayerCharacterLevel = savedLevel;
}

TEST_F(StationWindowsPicture, TheNeuralReplacementPageWithItsStory)
{
    const double savedLevel = PlayerCharacterLevel;
    {
        DoctorsStation<NeuralReplacementManager> docked(*this);
        StationManager& station = docked.station;
        ASSERT_TRUE(Load());
        PlayerCharacterLevel = 12;
        DockOnTab(station, L"Neural Replacement");
        // The caption alone would leave the untraining dialog as the current tab, so the switch to
        // the replacement page is made here before the dialog's name is checked.
        station.SetNeuralReplacementTab();
        ASSERT_EQ(station.CurrentTabDialog(), "neuralReplacementDialog");
        Expect("neural_replacement_page");
    }
    PlayerCharacterLevel = savedLevel;
}

TEST_F(StationWindowsPicture, TheItemsPageWithTheStationsItemsAndFreeSlots)
{
    PictureStation stationWindow(*dialogs, Registry(), logic);
    StationManager& station = stationWindow.station;
    // A player-run station the player controls shows the Items tab.
    base->m_baseFlags = 0x1;
    station.controlLevel = 1;
    FakeInventoryHost itemsHost;
    // The ship window registers first, as in the client; the tab's inherited part then binds nothing.
    InventoryManager shipWindow(Registry(), itemsHost);
    ItemsManager items(Registry(), itemsHost);
    logic.RegisterHandler(InventoryManager::kName, &shipWindow);
    logic.RegisterHandler(ItemsManager::kName, &items);
    ASSERT_TRUE(Load());
    Dock(station);
    PickStationTab(*dialogs, L"Items");
    station.SetItemsTab();
    // Has to be in force while the table is refreshed and built, and is cleared once UpdateTable
    // has run.
    ServerFeaturesHigh = 0x200;
    // Kind 1 is given 250 slots and kind 2 just one. The items below hold one equipped piece of
    // each kind, so the picture has a kind with plenty of room and one whose single slot is
    // matched by its single item.
    base->m_kindSlots[1] = 250;
    base->m_kindSlots[2] = 1;
    struct Stored
    {
        int32_t id;
        const char* name;
        int32_t kind;
        int32_t quantity;
        uint8_t tier;
        uint8_t flags;
    };
    // The cases are an equipped item, a plain stack, an item both equipped and pinned, and a stack
    // whose quantity is 0.
    for (const Stored& s : {Stored{1, "Ion Lance", 1, 1, 3, kItemEquipped}, Stored{2, "Hull Plating", 0, 40, 0, 0},
                            Stored{3, "Aegis Shield", 2, 1, 4, kItemEquipped | kItemPinned},
                            Stored{4, "Repair Drone", 12, 0, 2, 0}})
    {
        std::unique_ptr<Item> item = Good(static_cast<int16_t>(s.id), s.name, s.kind, 0, 1, s.tier);
        item->m_itemId = s.id;
        item->m_quantity = s.quantity;
        item->m_flags = s.flags;
        // The base takes the item over, and since the page is already open by now, the table needs
        // the refresh below to show it.
        base->AddItem(std::move(item));
    }
    items.OnSelectBaseItems(L"2");
    items.RefreshItems();
    // The rebuild waits for a delay after the refresh, so the clock is moved on by exactly that
    // delay before UpdateTable; without the step the new rows could be missing from the picture.
    GameClock += ItemsManager::kBuildDelayMs;
    items.UpdateTable();
    ServerFeaturesHigh = 0;
    Expect("station_items");
    logic.UnregisterHandler(ItemsManager::kName, &items);
    logic.UnregisterHandler(InventoryManager::kName, &shipWindow);
}

TEST_F(StationWindowsPicture, TheControlPageOfAPlayersBase)
{
    // Fixes the calendar time so that times shown on the page don't change from run to run. The
    // earlier clock is returned by the call and put back at the end.
    const CalendarClock previousClock = SetCalendarClock([] { return int64_t{1'800'000'000}; });
    auto* keep = new UserBase();
    // Uses 601, next to the fixture's 600, because both bases are in the game state at the same
    // time.
    keep->SetId(kBaseId + 1);
    keep->m_name = "Keep Aster";
    keep->m_credits = 4250000;
    keep->m_baseValue = 6;
    keep->m_userText1 = "Vexa Rin";
    // Shield and energy both stand at three quarters: 1800000 of 2400000, and 900 of 1200.
    keep->m_shield = 1800000;
    keep->m_maxShield = 2400000;
    keep->m_shieldRegen = 1250;
    keep->m_energy = 900;
    keep->m_maxEnergy = 1200;
    keep->m_energyRegen = 45;
    keep->m_cargoCapacity = 5000;
    keep->m_workforceUsed = 12;
    keep->m_dockingPrivs = 7;
    keep->m_constructPrivs = 3;
    keep->m_managePrivs = 1;
    auto workers = std::make_unique<Item>();
    workers->m_name = "Workers";
    // Forty workers of size 25 come to 1000, against a cargo capacity of 5000, and 12 of the forty
    // are counted as used above.
    workers->m_quantity = 40;
    workers->m_size = 25;
    keep->AddItem(std::move(workers));
    addSob(keep);
    // Overrides the fixture's docked base, so the page describes this one. TearDown sets the id to
    // 0 whichever base it names.
    dockedBaseId = keep->m_id;
    ServerFeaturesHigh = ControlManager::kOwnerFeature;
    GameClock = 50000;
    PictureStation stationWindow(*dialogs, Registry(), logic);
    StationManager& station = stationWindow.station;
    PictureControlHost controlHost(*dialogs);
    ControlManager control(Registry(), controlHost);
    logic.RegisterHandler(ControlManager::kName, &control);
    ASSERT_TRUE(Load());
    // Set before docking, together with the owner feature above, so the station already knows the
    // player's control when the tabs are made.
    station.controlLevel = 1;
    control.ReadStationStory("Trader Olm docked.", 12);
    control.ReadStationStory("Shields took 12,000 damage.", 75);
    control.ReadStationStory("Vexa Rin set the docking rights to Anyone.", 3700);
    DockOnTab(station, L"Control");
    EXPECT_EQ(station.CurrentTabDialog(), "controlDialog");
    Expect("station_control");
    logic.UnregisterHandler(ControlManager::kName, &control);
    ServerFeaturesHigh = 0;
    GameClock = 0;
    SetCalendarClock(previousClock);
}

TEST_F(StationWindowsPicture, TheGoodsToVendWithTheirPrices)
{
    // The packets dispatched below reach their handlers through these messages, so they are
    // installed before the first dispatch.
    InstallServerMessages();
    GameClock = 50000;
    PictureControlHost controlHost(*dialogs);
    ControlManager control(Registry(), controlHost);
    logic.RegisterHandler(ControlManager::kName, &control);
    ASSERT_TRUE(Load());
    WireBytes goods;
    goods.I16(20).Str("Iron Ore").U8(0).I64(12).I64(9).I64(11);
    goods.U8(1).I16(21).Str("Gold Ore").U8(0).I64(85).I64(70).I64(80);
    // A good led by the byte 1 carries three 64-bit numbers, while this one, led by 0, carries
    // two. The first good has no leading byte and carries three. A change to one record must keep
    // this pattern, or the records after it are read out of step.
    goods.U8(0).I16(10).Str("Ion Lance").U8(1).I64(2500).I64(1800);
    goods.U8(1).I16(11).Str("Rail Driver").U8(1).I64(4800).I64(3900).I64(4500);
    goods.U8(1).I16(30).Str("Aegis Shield").U8(2).I64(0).I64(9900).I64(0);
    goods.U8(1).I16(40).Str("Repair Drone").U8(12).I64(640).I64(600).I64(620);
    control.OnAddTradeGood();
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(ControlManager::kVendibleDialog);
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(20, 20));
    // The dialog asked for the goods when it opened; the count, then the goods, then the frame's rebuild.
    DispatchPacket(28, std::vector<uint8_t>(WireBytes().I16(6)));
    DispatchPacket(92, std::vector<uint8_t>(goods));
    EXPECT_FALSE(control.Loading());
    control.FrameRebuildCheck();
    Expect("station_vendibles");
    logic.UnregisterHandler(ControlManager::kName, &control);
    GameClock = 0;
}

TEST_F(StationWindowsPicture, TheShipsPageWithTheFlownShipGreen)
{
    struct Docked
    {
        int32_t id;
        const char* type;
        const char* name;
        int16_t tech;
        const char* engine;
    };
    for (const Docked& d : {Docked{801, "Corvette", "Wanderer", 5, "Ion Drive"}, Docked{802, "Hauler", "Slow Mule", 3, ""},
                            Docked{803, "Interceptor", "Needle", 12, "Pulse Engine"}})
    {
        auto* docked = new Spaceship();
        docked->SetId(d.id);
        docked->m_shipTypeName = d.type;
        docked->m_name = d.name;
        docked->m_techLevel = d.tech;
        // An empty engine name means no engine item, so Slow Mule is listed as a ship without one.
        if (*d.engine != 0)
        {
            auto engine = std::make_unique<Item>();
            engine->m_name = d.engine;
            engine->m_kind = 4;
            engine->m_quantity = 1;
            engine->m_flags = 0x8;
            docked->AddItem(std::move(engine));
        }
        addSob(docked);
        // The ship is added to the game state first and then to the base's docked list, as the two
        // are separate records.
        base->AddDockedShip(docked, true);
    }
    // Makes Wanderer, id 801, the flown ship, which is the row the page marks in green.
    SetPlayerShipId(801);
    PictureStation stationWindow(*dialogs, Registry(), logic);
    StationManager& station = stationWindow.station;
    PictureShipsHost shipsHost;
    ShipsManager ships(Registry(), shipsHost);
    logic.RegisterHandler(ShipsManager::kName, &ships);
    ASSERT_TRUE(Load());
    GameClock = 50000;
    DockOnTab(station, L"Ships");
    EXPECT_EQ(station.CurrentTabDialog(), "shipsDialog");
    Expect("station_ships");
    logic.UnregisterHandler(ShipsManager::kName, &ships);
    GameClock = 0;
}

TEST_F(StationWindowsPicture, ThePaintJobWindowWithOwnedAndOfferedSkins)
{
    // Built first and so destroyed last: the ships manager and the hull reference below go while
    // the scene, materials and view are still installed.
    PreviewScene previews(device);
    // The previews are the HUD's widgets.
    qvgui::InstallHud();
    // The ship's hull, cached as the server's visage 311; each paint job gives it another hull's texture.
    VisageRef hull(new ShipVisage(0));
    hull->visageId = 311;
    // Comes after the id is set, as the visage is later asked for under 311.
    hull->RegisterInCache();
    PictureShipsHost shipsHost(*dialogs);
    ShipsManager ships(Registry(), shipsHost);
    logic.RegisterHandler(ShipsManager::kName, &ships);
    ASSERT_TRUE(Load());
    // Must name the same visage id as the cached hull, or the previews would have no hull to build
    // from.
    ships.BeginSkinSelection(311);
    for (const auto& [name, price, owned, texture] :
         {std::tuple{"Crimson Dawn", 500, 1, "hull_trident.png"}, std::tuple{"Gold Leaf", 1200, 0, "hull_wing.png"},
          std::tuple{"Copper Run", 300, 1, "hull_hauler.png"}})
    {
        // Create returns the base type, and the texture can be set only on the replacing kind, so
        // the cast confirms that the kind asked for is the kind received.
        auto* skin = dynamic_cast<VisageSkinReplaceTexture*>(VisageSkin::Create(name, VisageSkin::kReplaceTexture));
        ASSERT_NE(skin, nullptr);
        skin->displayName = name;
        skin->price = price;
        skin->textureReplacement = texture;
        // Gold Leaf is passed with 0 and the other two with 1, so the window shows an offered
        // paint job between two owned ones.
        ships.AddOwnedSkin(skin, static_cast<uint8_t>(owned));
    }
    ships.RebuildSkinView();
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(ShipsManager::kSkinDialog);
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(20, 20));
    Expect("station_skins");
    // The stock look and the three paint jobs each turn a model; the fifth slot is empty.
    for (int32_t slot = 0; slot < ShipsManager::kSkinSlots; ++slot)
    {
        // The previews have consecutive ids, so slot 2 is kFirstPreviewId + 2. They sit below the
        // window in the tree, hence the search through its children.
        auto* preview = dynamic_cast<qvgui::QVGUIItemPreview*>(
            window->getElementFromId(ShipsManager::kFirstPreviewId + slot, true));
        ASSERT_NE(preview, nullptr);
        // Slots 0 to 3 must hold a built model and the slots after them nothing; the slot number
        // is printed on failure, since one line checks them all.
        EXPECT_EQ(preview->built(), slot < 4 ? qvgui::QVGUIItemPreview::kBuiltModel : qvgui::QVGUIItemPreview::kBuiltNothing)
            << slot;
    }
    // The previews let their models go before the scene does.
    ships.BeginSkinSelection(0);
    logic.UnregisterHandler(ShipsManager::kName, &ships);
}

TEST_F(StationWindowsPicture, TheVendorPriceDialog)
{
    // Drives its dialog directly through the registry, with no station, host or registration in
    // logic.
    NewVendibleManager vendor(Registry());
    ASSERT_TRUE(Load());
    dialogs->CreateGuiDialog(L"newVendibleDialog");
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(NewVendibleManager::kDialog);
    ASSERT_NE(window, nullptr);
    window->setVisible(true);
    window->setRelativePosition(irr::core::position2di(20, 20));
    // Called once the dialog exists and is placed, so that the values have fields to go into.
    vendor.Open("Iron Ore", 1250, 1400, 5000, 200, 0, 20);
    Expect("station_vendor_prices");
}

} // namespace
