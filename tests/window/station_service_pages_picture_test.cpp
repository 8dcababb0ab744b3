// The station window's service pages as the client builds them from the dialog list, each driven by its real
// manager and filled from server payloads: Construction, Towing, Colony, Bulletin Board and goods record, and
// the new-bulletin dialog.
#include "core/process_values.h"
#include "game/game_status.h"
#include "logic/station/bulletin_board_manager.h"
#include "logic/station/colony_manager.h"
#include "logic/station/construction_manager.h"
#include "logic/station/goods_record_manager.h"
#include "logic/station/station_manager.h"
#include "logic/station/towing_manager.h"
#include "messages/social/social_lists.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "net/bufio.h"
#include "net/listener_messages.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include "dialogs_picture.h"
#include "station_picture_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Drives the station's page managers with hand-built payloads and hands each resulting page to
// Expect under a picture name. The fixture supplies a base to be docked at, the station manager
// and its host; a test creates its page's manager on the shared registry before calling Load(),
// then docks on the page's tab. Data reaches a manager either through Feed, which calls one of its
// readers directly, or through Offer, which builds the reply message. The new-bulletin test skips
// docking, because its dialog is a window of its own.
constexpr int32_t kBaseId = 640;
// Differs from kBaseId because the colony test puts both objects into the same object list.
constexpr int32_t kPlanetId = 641;

// No tooltips in the pictures: the pages show their tables only.
class NoTooltipHost final : public ConstructionHost
{
public:
    bool StationWindowBuilt() override { return true; }
    // False reports that no tooltip was shown.
    bool ShowTooltip(int32_t) override { return false; }
    void HideTooltip() override {}
    void ReleaseTooltip() override {}
};

class PictureColonyHost final : public ColonyHost
{
public:
    // Widens the id character by character, so a text asked for by id shows up as the id itself.
    // This suits plain ASCII ids only, as no decoding takes place.
    std::wstring GetString(const std::string& id) override { return std::wstring(id.begin(), id.end()); }
    void CursorPosition(int32_t& x, int32_t& y) override { x = y = 0; }
    void OpenVendorDialog() override {}
    // Finds no vendible for any id.
    std::optional<Vendible> FindVendible(int16_t) override { return std::nullopt; }
};

// The new-bulletin dialog built in the picture's dialog factory.
class PictureBoardHost final : public BulletinBoardHost
{
public:
    explicit PictureBoardHost(qvgui::QVGUIFactory& dialogs) : dialogs_(dialogs) {}
    void OpenNewBulletinDialog() override { dialogs_.CreateGuiDialog(L"newBulletinDialog"); }
    // Does nothing, so a dialog opened through this host stays open for the picture.
    void CloseNewBulletinDialog() override {}

private:
    qvgui::QVGUIFactory& dialogs_;
};

// Reads a payload into one of a manager's readers.
template <class Manager> void Feed(Manager& manager, void (Manager::*read)(BufIn&), const std::vector<uint8_t>& bytes)
{
    // BufIn is given a pointer to the caller's bytes. A temporary WireBytes chain lives until the
    // end of the calling statement, which covers the reader call below.
    BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    (manager.*read)(in);
}

// A server reply offered to the reply listeners, as the dispatcher does.
template <class Message> void Offer(const std::vector<uint8_t>& bytes)
{
    BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Constructing the message is the whole delivery, and the object is dropped at once. The
    // manager that listens for it must therefore exist already.
    Message message(in);
}

// Docked at a player's base unless a test makes it a station that no player runs.
class StationServicePagesPicture : public DialogsPicture
{
public:
    void SetUp() override
    {
        DialogsPicture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on to dereference dialogs after a failed start.
        if (HasFatalFailure())
            return;
        InstallGameStatusServices();
        base = new UserBase();
        base->SetId(kBaseId);
        base->m_name = "Cinder Hold";
        addSob(base);
        // The docked id must match the id of the base added above. Tests change the base's fields
        // through the base pointer, before docking.
        dockedBaseId = kBaseId;
        stationHost = std::make_unique<PictureStationHost>(*dialogs);
        station = std::make_unique<StationManager>(Registry(), *stationHost);
    }
    void TearDown() override
    {
        // The station manager goes first, while the game status and the dialogs it was built on
        // are still there.
        station.reset();
        ResetGameStatus();
        dockedBaseId = 0;
        DialogsPicture::TearDown();
    }

    // Docks and shows the page of that tab caption.
    void DockOnTab(const wchar_t* caption)
    {
        // The assertions inside these helpers return only from the helper, so a missing window
        // does not stop the test here. The tests check CurrentTabDialog() afterwards, which also
        // catches a caption that led to another page.
        DockStation(*station, *dialogs, base->m_name);
        ShowStationTab(*station, *dialogs, caption);
    }
    irr::gui::IGUIElement* Page(const char* name) { return dialogs->findDialog(irr::core::stringw(name)); }

    UserBase* base = nullptr;
    PacketCapture capture;
    // Declared before station, which is constructed with a reference to it, so that members
    // destroyed in reverse order never leave the manager with a dead host.
    std::unique_ptr<PictureStationHost> stationHost;
    std::unique_ptr<StationManager> station;
};

TEST_F(StationServicePagesPicture, TheConstructionPageWithBlueprintsAProjectChosenAndTheBonus)
{
    NoTooltipHost host;
    ConstructionManager construction(Registry(), host);
    logic.RegisterHandler(ConstructionManager::kName, &construction);
    ASSERT_TRUE(Load());
    station->controlLevel = 1;
    station->stationFlag = 1;
    DockOnTab(L"Construction");
    ASSERT_EQ(station->CurrentTabDialog(), "constructionDialog");
    const auto blueprint = [&](int16_t id, const std::string& name, int16_t tech, int32_t uses)
    {
        // The fields must be written in the order and widths the reader takes them. Only id, name,
        // tech and uses vary between rows.
        Feed(construction, &ConstructionManager::ReadBlueprint,
             WireBytes().I16(id).I16(300).Str(name).I64(500).I16(tech).I64(40).I32(0).I64(0).I32(uses));
    };
    blueprint(3, "Ore Silo", 2, 0);
    blueprint(7, "Refinery Core", 5, 3);
    blueprint(9, "Hangar Bay", 4, 0);
    blueprint(12, "Shield Pylon", 7, 1);
    const auto project = [&](int16_t id, const std::string& name, uint8_t paused, double progress, int32_t number)
    { Feed(construction, &ConstructionManager::ReadConstruction, WireBytes().I16(id).Str(name).U8(paused).F64(progress).I32(number)); };
    project(21, "Ore Silo", 0, 0.4567, 2);
    project(22, "Hangar Bay", 1, 0.12, 1);
    project(23, "Shield Pylon", 0, 0.9, 4);
    construction.ReadBonusConstructionSpeed(0.8);
    // Picks project 22, the one fed with paused set to 1. A blueprint has the same name, so the
    // table has to be named too.
    SelectTableRowShowing(Page(ConstructionManager::kDialog), "table_constructprojects", L"Hangar Bay", 1);
    Expect("station_construction");
    logic.UnregisterHandler(ConstructionManager::kName, &construction);
}

TEST_F(StationServicePagesPicture, TheTowingPageWithTheTowableShips)
{
    base->m_baseFlags = 0x4 | 0x1;
    TowingManager towing(Registry());
    ASSERT_TRUE(Load());
    // Matches the start of Wanderer's location and of no other ship's in the reply below.
    CurrentGalaxyName = "Inner Belt";
    DockOnTab(L"Towing");
    ASSERT_EQ(station->CurrentTabDialog(), "towingDialog");
    towing.OnSetTowingActive();
    // The leading 3 is the number of ships that follow, each an id, a name, a location and a flag
    // byte. The three flag bytes all differ.
    Offer<SCMtowableships>(WireBytes()
                               .I32(3)
                               .I32(4711).Str("Wanderer").Str("Inner Belt, Harbor Nine").U8(0x01)
                               .I32(4712).Str("Mining Drone 2").Str("Far Reach").U8(0x03)
                               .I32(4713).Str("Old Hauler").Str("Rim Station").U8(0x00));
    // This global outlives the test, so it is emptied once the reply has been handled.
    CurrentGalaxyName.clear();
    Expect("station_towing");
}

TEST_F(StationServicePagesPicture, TheColonyPageWithItsDemand)
{
    base->m_hasColony = 1;
    auto* planet = new Planet();
    planet->SetId(kPlanetId);
    planet->m_name = "Verdant";
    addSob(planet);
    PictureColonyHost host;
    ColonyManager colony(Registry(), host);
    ASSERT_TRUE(Load());
    DockOnTab(L"Colony");
    ASSERT_EQ(station->CurrentTabDialog(), "colonyDialog");
    WireBytes status;
    // The header names the planet added above, and its last value, 5, equals the number of rows
    // that follow. Keep the two in step when adding a row.
    status.U32(0).U32(kPlanetId).I32(40).F64(0.456).F64(2.9).I32(12).I32(5);
    status.Str("Peasants").F64(12345.6).I64(0).I32(0);
    status.Str("Rations").F64(1234.9).I64(40).I32(7);
    status.Str("Iron Ore").F64(3.0).I64(200).I32(1500);
    status.Str("Fuel Cells").F64(1.0).I64(85).I32(320);
    status.Str("Hull Plating").F64(1.0).I64(1250).I32(12);
    status.U8(1);
    Feed(colony, &ColonyManager::ReadColonyStatus, status);
    SelectTableRowShowing(Page(ColonyManager::kDialog), "table_demand", L"Iron Ore");
    Expect("station_colony");
}

TEST_F(StationServicePagesPicture, TheBulletinBoardWithTheTopLists)
{
    PictureBoardHost host(*dialogs);
    BulletinBoardManager board(Registry(), host);
    ASSERT_TRUE(Load());
    DockOnTab(L"Bulletin Board");
    ASSERT_EQ(station->CurrentTabDialog(), "bBoardDialog");
    board.OnInitBulletinBoard();
    Feed(board, &BulletinBoardManager::ReadBulletinBoard,
         WireBytes()
             .I32(kBaseId)
             .I16(3)
             .I32(500).Str("Buying iron ore, any amount").I32(0).Str("Kell")
             .I32(2500).Str("Escort wanted to the Far Reach").I32(0).Str("Ilo")
             .I32(100).Str("Selling fuel cells cheap").I32(0).Str("Dock Chief"));
    Offer<SCMtopplayers>(WireBytes().I16(3).I16(40).Str("Kell").Str("Wardens").I16(31).Str("Ilo").Str("Crowns").I16(22).Str(
        "Brann").Str(""));
    WireBytes teams;
    teams.I16(2).Str("Crowns").I32(9800).I16(10);
    // Writes the ten values announced by the count before the loop: 10 for v = 0, up to 100 for v
    // = 9.
    for (uint16_t v = 0; v < 10; ++v)
        teams.U16(static_cast<uint16_t>(10 * (v + 1)));
    // The second team carries two values against the first one's ten, so rows with lists of
    // different length are read from one reply.
    teams.Str("Wardens").I32(7400).I16(2).U16(5).U16(6);
    Offer<SCMtopteams>(teams);
    // Each squad has its own member count before the names: two for Vanguard, one for Solo.
    Offer<SCMtopdgsquads>(WireBytes().I16(2).I16(12345).Str("Vanguard").I16(2).Str("Kell").Str("Ilo").I16(2000).Str(
        "Solo").I16(1).Str("Brann"));
    SelectTableRowShowing(Page(BulletinBoardManager::kDialog), "table_topteams", L"Crowns");
    Expect("station_bulletin_board");
}

TEST_F(StationServicePagesPicture, TheGoodsRecordPageEmptied)
{
    GoodsRecordManager records(Registry());
    ASSERT_TRUE(Load());
    DockOnTab(L"General");
    // The tab row never offers this page: its own slot shows it, and the row keeps the tab it had.
    station->SetGoodsRecordTab();
    ASSERT_EQ(station->CurrentTabDialog(), "goodsRecordDialog");
    // No payload has been fed to this manager, so the table is filled from an empty record.
    records.PopulateGoodsTable();
    Expect("station_goods_record");
}

TEST_F(StationServicePagesPicture, TheNewBulletinDialogWithItsTexts)
{
    PictureBoardHost host(*dialogs);
    BulletinBoardManager board(Registry(), host);
    NewBulletinManager newBulletin(Registry());
    logic.RegisterHandler(NewBulletinManager::kName, &newBulletin);
    ASSERT_TRUE(Load());
    // The dialog is created through PictureBoardHost, so it is looked up only after this call.
    board.OnAddGlobal();
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(NewBulletinManager::kDialog);
    ASSERT_NE(window, nullptr);
    window->setVisible(true);
    // A fixed position keeps the window in the same place in each picture.
    window->setRelativePosition(irr::core::position2di(20, 20));
    irr::gui::IGUIElement* message = FindElementNamed(window, "edit_message");
    ASSERT_NE(message, nullptr);
    message->setText(L"Buying iron ore at Cinder Hold, any amount, fair prices.");
    Expect("station_new_bulletin");
    logic.UnregisterHandler(NewBulletinManager::kName, &newBulletin);
}

} // namespace
