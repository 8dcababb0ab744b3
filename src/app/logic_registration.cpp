/*
 * Holds the ordered table of window managers and turns such a table into live objects. For each
 * row CreateLogicHandlers calls the row's create function with the shared binding registry, puts
 * the result into the list it will return, and registers a plain pointer to it with the
 * LogicManager under the row's name. Ownership and lookup are thus separate: the returned list
 * keeps the managers alive, while other code reaches them by name. Moving a row changes both when
 * its manager is built and which managers are already registered by then.
 */
#include "app/logic_registration.h"

#include "logic/character/agent_manager.h"
#include "logic/character/black_box_manager.h"
#include "logic/character/char_manager.h"
#include "logic/character/content_guide_manager.h"
#include "logic/character/lockout_manager.h"
#include "logic/character/mission_context_manager.h"
#include "logic/character/mission_tracker_manager.h"
#include "logic/character/missions_manager.h"
#include "logic/character/neural_replacement_manager.h"
#include "logic/character/skillz_manager.h"
#include "logic/character/character_windows.h"
#include "logic/character/notifications_manager.h"
#include "logic/character/special_indicator_manager.h"
#include "logic/character/story_box_manager.h"
#include "logic/character/tutorial_manager.h"
#include "logic/graphics/device_options_manager.h"
#include "logic/inventory/dummy_item_tooltip_manager.h"
#include "logic/inventory/inventory_window.h"
#include "logic/inventory/item_context_manager.h"
#include "logic/inventory/item_context_window.h"
#include "logic/inventory/neurobinding_manager.h"
#include "managers/tsl_manager.h"
#include "logic/possessions/my_property_manager.h"
#include "logic/possessions/possessions_window.h"
#include "logic/graphics/graphics_window.h"
#include "logic/keys/keys_manager.h"
#include "logic/keys/keys_window.h"
#include "logic/lag_killer/lag_killer_manager.h"
#include "logic/login/login_window.h"
#include "logic/options/options_manager.h"
#include "logic/options/options_window.h"
#include "logic/ship/radar_manager.h"
#include "logic/ship/ship_info_manager.h"
#include "logic/ship/ship_windows.h"
#include "logic/ship/slave_order_manager.h"
#include "logic/ship/small_targets_manager.h"
#include "logic/ship/suicide_manager.h"
#include "logic/ship/target_options_manager.h"
#include "logic/ship/test_manager.h"
#include "logic/ship/transwarp_manager.h"
#include "logic/ship/tweak_manager.h"
#include "logic/ship/weapon_manager.h"
#include "logic/social/contacts_manager.h"
#include "logic/social/friends_manager.h"
#include "logic/social/item_tooltip_manager.h"
#include "logic/social/moderator_manager.h"
#include "logic/social/social_windows.h"
#include "logic/social/squad_manager.h"
#include "logic/social/team_manager.h"
#include "logic/station/control_manager.h"
#include "logic/station/general_prop_manager.h"
#include "logic/station/ships_manager.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_manager.h"
#include "logic/station/station_service_windows.h"
#include "logic/station/bulletin_board_manager.h"
#include "logic/station/towing_manager.h"
#include "logic/station/station_window.h"
#include "logic/station/trade_prop_manager.h"
#include "logic/store/store_manager.h"
#include "managers/bottom_bar_manager.h"
#include "managers/colony_manager.h"
#include "managers/construction_manager.h"
#include "managers/connect_manager.h"
#include "managers/generic_entry_manager.h"
#include "managers/generic_list_selection_manager.h"
#include "managers/goods_record_manager.h"
#include "managers/inventory_manager.h"
#include "managers/items_manager.h"
#include "managers/pvp_trade_manager.h"

namespace
{

// The settings windows' managers follow ConnectManager.
const std::vector<LogicRegistration> kRegistrations = {
    {managers::ConnectManager::kName, &CreateConnectManager},
    {DeviceOptionsManager::kName, &CreateDeviceOptionsManager},
    {OptionsManager::kName, &CreateOptionsManager},
    {KeysManager::kName, &CreateKeysManager},
    {LagKillerManager::kName,
     [](qvgui::BindingRegistry&) { return std::unique_ptr<ILogicHandler>(new LagKillerManager()); }},
    {NotificationsManager::kName, &CreateNotificationsManager},
    {TutorialManager::kName, &CreateTutorialManager},
    {BlackBoxManager::kName, &CreateBlackBoxManager},
    {StoryBoxManager::kName, &CreateStoryBoxManager},
    {SpecialIndicatorManager::kName, &CreateSpecialIndicatorManager},
    {CharManager::kName, &CreateCharManager},
    {MissionsManager::kName, &CreateMissionsManager},
    {MissionContextManager::kName, &CreateMissionContextManager},
    {MissionTrackerManager::kName, &CreateMissionTrackerManager},
    {AgentManager::kName, &CreateAgentManager},
    {LockoutManager::kName, &CreateLockoutManager},
    {ContentGuideManager::kName, &CreateContentGuideManager},
    {SkillzManager::kName, &CreateSkillzManager},
    {NeuralReplacementManager::kName, &CreateNeuralReplacementManager},
    {gamestore::StoreManager::kName, &gamestore::CreateStoreManager},
    {managers::InventoryManager::kName, &CreateInventoryManager},
    {managers::ItemsManager::kName, &CreateItemsManager},
    {managers::ItemContextManager::kName, &CreateItemContextManager},
    {managers::TSLManager::kName, &CreateTSLManager},
    {NeurobindingManager::kName, &CreateNeurobindingManager},
    {managers::PvpTradeManager::kName, &CreatePvpTradeManager},
    {itemtooltip::ItemTooltipManager::kName, &CreateItemTooltipManager},
    {managers::DummyItemTooltipManager::kName, &CreateDummyItemTooltipManager},
    {managers::MyPropertyManager::kName, &CreateMyPropertyManager},
    {RemoteCommandContextManager::kName, &CreateRemoteCommandContextManager},
    {SuicideManager::kName, &CreateSuicideManager},
    {RadarManager::kName, &CreateRadarManager},
    {TweakManager::kName, &CreateTweakManager},
    {ShipInfoManager::kName, &CreateShipInfoManager},
    {TranswarpManager::kName, &CreateTranswarpManager},
    {TargetOptions::TargetOptionsManager::kName, &CreateTargetOptionsManager},
    {WeaponManager::kName, &CreateWeaponManager},
    {TestManager::kName, &CreateTestManager},
    {SlaveOrderManager::kName, &CreateSlaveOrderManager},
    {SmallTargetsManager::kName, &CreateSmallTargetsManager},
    {managers::GenericEntryManager::kName, &CreateGenericEntryManager},
    {FriendsManager::kName, &CreateFriendsManager},
    {ContactsManager::kName, &CreateContactsManager},
    {SquadManager::kName, &CreateSquadManager},
    {TeamManager::kName, &CreateTeamManager},
    {ModeratorManager::kName, &CreateModeratorManager},
    {managers::BottomBarManager::kName, &CreateBottomBarManager},
    {managers::GenericListSelectionManager::kName, &CreateGenericListSelectionManager},
    {managers::ConstructionManager::kName, &CreateConstructionManager},
    {TowingManager::kName, &CreateTowingManager},
    {managers::ColonyManager::kName, &CreateColonyManager},
    {managers::BulletinBoardManager::kName, &CreateBulletinBoardManager},
    {NewBulletinManager::kName, &CreateNewBulletinManager},
    {managers::GoodsRecordManager::kName, &CreateGoodsRecordManager},
    {StationManager::kName, &CreateStationManager},
    {TradePropManager::kName, &CreateTradePropManager},
    {ControlManager::kName, &CreateControlManager},
    {ShipsManager::kName, &CreateShipsManager},
    {NewVendibleManager::kName, &CreateNewVendibleManager},
    {GeneralPropManager::kName, &CreateGeneralPropManager},
};

} // namespace

// Gives a read-only view of the table without copying it. The table is a namespace-scope vector
// filled during static initialisation, so the view holds good from main onwards, but an
// initialiser of a static object in another source file cannot count on finding the rows there.
std::span<const LogicRegistration> LogicRegistrations()
{
    return kRegistrations;
}

// The table is a parameter, so a caller can pass a shorter one than LogicRegistrations(); an empty
// table gives an empty list and registers nothing. The caller must keep the returned list for as
// long as the managers are reachable through the LogicManager, which is handed plain pointers and
// no ownership.
std::vector<std::unique_ptr<ILogicHandler>> CreateLogicHandlers(LogicManager& manager,
                                                                std::span<const LogicRegistration> table,
                                                                qvgui::BindingRegistry& registry)
{
    // The list may reallocate as it grows, but that moves the unique_ptrs and not the managers
    // they point to, so the pointers registered for earlier rows stay valid.
    std::vector<std::unique_ptr<ILogicHandler>> created;
    // Creation and registration alternate row by row instead of running as two passes. While the
    // third row of the table above, OptionsManager, is being created, ConnectManager and
    // DeviceOptionsManager have already been through both steps, and KeysManager does not exist
    // yet. A create function that looks up another manager can therefore find only those of
    // earlier rows.
    for (const LogicRegistration& registration : table)
    {
        // The function pointer is called without a test, so each row needs one; a row that wants
        // no manager returns null from its function instead. A lambda can serve as well, as in the
        // LagKillerManager row, provided that it captures nothing.
        std::unique_ptr<ILogicHandler> handler = registration.create(registry);
        // A row left out takes no place in the result: three rows of which the second gives null
        // yield a list of two, with the third row's manager at index 1. Positions in the list
        // therefore do not match positions in the table.
        if (handler == nullptr)
            continue;
        // The list takes ownership before the manager is registered. The other way round, a
        // push_back that failed to allocate would destroy the handler while the LogicManager had
        // already been given its address.
        created.push_back(std::move(handler));
        // The pointer comes from created.back() because the move above has left handler null. The
        // name must be the one that callers pass to LogicManager::Find, which is why the rows use
        // the classes' kName constants: the main loop finds the store through
        // gamestore::StoreManager::kName in just this way.
        manager.RegisterHandler(registration.name, created.back().get());
    }
    // Returning the list hands over the unique_ptrs and leaves the managers at their addresses, so
    // the registered pointers still hold. The standard does not fix the order in which a vector
    // destroys its elements, so code that needs the managers to go in a certain order has to reset
    // them one by one.
    return created;
}
