#include "logic/station/general_prop_manager.h"

#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "managers/ships_manager.h"
#include "model/items/item.h"
#include "model/objects/husk.h"
#include "net/client_messages/connection_messages.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/station_messages.h"
#include "net/server_globals.h"
#include "services/event_lines.h"
#include "visage/visage.h"

#include <algorithm>
#include <cctype>

namespace
{

#define GENERAL_PROP_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(OnInitGeneralProp, &GeneralPropManager::OnInitGeneralProp)                                        \
    SLOT(OnFullService, &GeneralPropManager::OnFullService)                                                \
    SLOT(OnFullServiceBuy, &GeneralPropManager::OnFullServiceBuy)                                          \
    SLOT(OnViewShipSkins, &GeneralPropManager::OnViewShipSkins)                                            \
    SLOT(OnAutoRepair, &GeneralPropManager::OnAutoRepair)                                                  \
    SLOT(GeneralPropManagerNewFrame, &GeneralPropManager::GeneralPropManagerNewFrame)
QVGUI_SLOT_TABLE(kGeneralSlots, GENERAL_PROP_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kGeneralValues[] = {
    {"static_descrip_text", Text},
    {"button_full_service_visible", Flag},
    {"button_full_service_enabled", Flag},
    {"button_full_service_text", Text},
    {"button_full_service_tooltip", Text},
    {"button_skins_enabled", Flag},
    {"checkbox_auto_repair", Text},
};

constexpr qvgui::WindowDeclaration kGeneralWindow{GeneralPropManager::kName, kGeneralSlots, kGeneralValues};

bool IsTrueText(std::string_view text)
{
    constexpr std::string_view kTrue = "true";
    return std::equal(text.begin(), text.end(), kTrue.begin(), kTrue.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

Husk* PlayerShip()
{
    return dynamic_cast<Husk*>(GetPlayerShip());
}

// The visage a skin put aside, else the current one.
Visage* UnskinnedVisage(const SpaceObject& ship)
{
    return ship.GetReplacedVisage() != nullptr ? ship.GetReplacedVisage() : ship.GetVisage();
}

// An item that counts and has lost hit points.
bool IsDamaged(const Item& item)
{
    return item.m_guard1 == kItemGuardAlive && item.m_guard2 == kItemGuardAlive && item.m_guard3 == kItemGuardAlive &&
           item.m_maxDurability > 0 && item.m_durability >= 0 && item.m_durability < item.m_maxDurability;
}

irr::core::stringw Wide(const std::string& text)
{
    return irr::core::stringw(WidenBytes(text).c_str());
}

} // namespace

const qvgui::WindowDeclaration& GeneralPropManager::Window()
{
    return kGeneralWindow;
}

GeneralPropManager::GeneralPropManager(qvgui::BindingRegistry& registry, GeneralPropHost& host)
    : host_(host), kit_(registry, kGeneralWindow, this)
{
    registry.ConnectByName({"GameManager", "new_frame"}, {kName, "GeneralPropManagerNewFrame"}, true);
    lastTick_ = 0;
    Register();
}

GeneralPropManager::~GeneralPropManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

bool GeneralPropManager::OnMessage(SCmessage& message, BufIn&)
{
    return OnOptionsReply(message);
}

bool GeneralPropManager::OnOptionsReply(SCmessage& message)
{
    const auto* options = dynamic_cast<const SCMoptions*>(&message);
    if (options == nullptr)
        return false;
    const auto found = options->Options().find(kAutoRepairOption);
    const std::string value = found == options->Options().end() || found->second.empty() ? "false" : found->second;
    autoRepair_ = IsTrueText(value);
    kit_.EmitText("checkbox_auto_repair", Wide(value));
    return false;
}

void GeneralPropManager::SetDescriptionText(const std::string& text)
{
    description_ = text;
    kit_.EmitText("static_descrip_text", Wide(text));
}

void GeneralPropManager::SetFullServiceVisible(bool visible)
{
    kit_.EmitFlag("button_full_service_visible", visible);
}

void GeneralPropManager::StartRepair(bool manual)
{
    // Asking before a repair for credits needs the items' values, which the client is not sent: only the
    // automatic repair, which asks nothing, repairs from here.
    if (manual)
        return;
    Husk* ship = PlayerShip();
    if (ship == nullptr)
        return;
    std::vector<int32_t> ids;
    for (const std::unique_ptr<Item>& item : ship->Items())
        if (IsDamaged(*item))
            ids.push_back(item->m_itemId);
    CSMrepairitems(-1, ship->m_id, 0, std::move(ids)).Send();
    PostEventMessage(L"Auto Repair triggered.");
}

void GeneralPropManager::ShowBuyService()
{
    kit_.EmitFlag("button_full_service_enabled", spacePoints_ > 0);
    kit_.EmitText("button_full_service_text", L"Buy Service");
    kit_.EmitText("button_full_service_tooltip",
                  Wide("Buy 10 Full Service charges for 1 SP. (" + std::to_string(spacePoints_) + " SP available)"));
}

void GeneralPropManager::SetFullServiceStatus(bool available, uint32_t charges)
{
    fullServiceAvailable_ = available;
    fullServiceCharges_ = charges;
    if (charges == 0)
    {
        ShowBuyService();
        return;
    }
    // The frame step sets the real state within its interval.
    kit_.EmitFlag("button_full_service_enabled", false);
    kit_.EmitText("button_full_service_text", Wide("Full Service (" + std::to_string(charges) + ")"));
    kit_.EmitText("button_full_service_tooltip",
                  L"Use full service to refill shield, energy and to completely repair ship.");
}

void GeneralPropManager::ReadMissionList(int16_t, BufIn& in)
{
    // The page has no mission list yet: the entries are passed over.
    in.Skip(in.Remaining());
}

void GeneralPropManager::OnInitGeneralProp()
{
    if (fullServiceCharges_ == 0)
        ShowBuyService();
    SetFullServiceStatus(fullServiceAvailable_, fullServiceCharges_);
}

void GeneralPropManager::OnFullService()
{
    if (fullServiceCharges_ == 0)
    {
        const std::string intro =
            "Buy 10 full services for 1 SP? (" + std::to_string(spacePoints_) + " SP available)";
        host_.AskList(intro, "fullserviceclass", {"Answer"}, {{"Yes", {"Yes"}}, {"No", {"No"}}}, this,
                      "OnFullServiceBuy");
        return;
    }
    if (fullServiceAvailable_)
        CSMFullServiceUse().Send();
}

void GeneralPropManager::OnFullServiceBuy(const irr::core::stringw& answer)
{
    if (spacePoints_ > 0 && answer == L"Yes")
        CSMFullServiceBuy().Send();
}

void GeneralPropManager::OnViewShipSkins()
{
    managers::ShipsManager* ships = managers::ShipsManager::Find();
    if (ships == nullptr)
        return;
    SpaceObject* ship = GetPlayerShip();
    if (ship == nullptr)
        return;
    Visage* visage = UnskinnedVisage(*ship);
    if (visage == nullptr)
        return;
    ships->skinComparisonShipId = ship->m_id;
    CSMRequestSkins(ship->m_id, static_cast<int16_t>(visage->visageId)).Send();
    ships->skinShipId = ship->m_id;
}

void GeneralPropManager::OnAutoRepair(const irr::core::stringw& text)
{
    autoRepair_ = IsTrueText(std::string(irr::core::stringc(text).c_str()));
    CSMoptions(TextMap{{kAutoRepairOption, autoRepair_ ? "true" : "false"}}).Send();
}

void GeneralPropManager::GeneralPropManagerNewFrame()
{
    const int64_t now = GameClock;
    if (now - lastTick_ <= kFrameStepInterval)
        return;
    lastTick_ = now;
    Husk* ship = PlayerShip();
    if (GetDockedBase() == nullptr || ship == nullptr)
        return;
    const Visage* visage = UnskinnedVisage(*ship);
    kit_.EmitFlag("button_skins_enabled", visage != nullptr && visage->skinsAvailable != 0);
    if (fullServiceCharges_ == 0 || !fullServiceAvailable_)
        return;
    const bool damaged = std::any_of(ship->Items().begin(), ship->Items().end(),
                                     [](const std::unique_ptr<Item>& item) { return IsDamaged(*item); });
    kit_.EmitFlag("button_full_service_enabled",
                  ship->m_shield < ship->m_maxShield || ship->m_energy < ship->m_maxEnergy || damaged);
}
