/*
 * Links the ship window managers to the running client in both directions. The host classes answer
 * a manager's questions by looking up the dialogs, the player's ship, the galaxy data or the HUD
 * widgets at the moment of the call; they keep no state of their own, so a window that is closed
 * and rebuilt is found again. The Create functions build the managers and, where one needs a host,
 * pass a function-static object that outlives it. InstallShipWindowHooks covers the other
 * direction: game events look up the registered manager by name and call it. A missing window,
 * ship or manager ends in an empty result or in nothing being done.
 */
#include "logic/ship/ship_windows.h"

#include "chat/chat_hooks.h"
#include "core/config.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/universe/galaxy_route.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "hud/hud_hooks.h"
#include "hud/item_preview.h"
#include "hud/target_options.h"
#include "hud/radar.h"
#include "logic/ship/radar_manager.h"
#include "logic/ship/ship_info_manager.h"
#include "logic/ship/ship_window_host.h"
#include "logic/ship/slave_order_manager.h"
#include "logic/ship/small_targets_manager.h"
#include "logic/ship/suicide_manager.h"
#include "logic/ship/target_options_manager.h"
#include "logic/ship/test_manager.h"
#include "logic/ship/transwarp_manager.h"
#include "logic/ship/tweak_manager.h"
#include "logic/ship/weapon_manager.h"
#include "game/ship_actions.h"
#include "rendering/object_scene_graph.h"
#include "rendering/selection/picking.h"
#include "rendering/selection/target_markers.h"
#include "rendering/single_object_view.h"
#include "rendering/text_labels.h"
#include "gui/input/input_device_manager.h"
#include "model/objects/sob_services.h"
#include "sound/sound_controller.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_base.h"
#include "model/objects/feature_words.h"
#include "services/game_values.h"
#include "logic/window_hooks.h"
#include "model/objects/spaceship.h"

namespace
{

// The radar of the built radar window and the process's settings.
class ClientRadarHost final : public RadarHost
{
public:
    // None means that no radar is built, which a caller can tell apart from a real level of 0.
    std::optional<int32_t> ZoomLevel() override
    {
        if (qvgui::QVGUIRadar* radar = qvgui::FindRadar())
            return radar->zoomLevel();
        return std::nullopt;
    }
    // Changes only the radar on screen; the level goes to the settings through StoreZoomLevel, so
    // a change that is to be kept needs both calls.
    void SetZoomLevel(int32_t level) override
    {
        if (qvgui::QVGUIRadar* radar = qvgui::FindRadar())
            radar->setZoomLevel(level);
    }
    void StoreZoomLevel(int32_t level) override
    {
        if (Config* config = GetConfig())
            config->SetGuiRadarZoom(level);
    }
};

// Null both before the dialog factory exists and while the dialog is not built, so callers need a
// single test. The result is fetched anew on each use rather than stored, because a dialog can be
// removed between calls.
irr::gui::IGUIElement* FindDialog(const char* dialog)
{
    qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
    return dialogs ? dialogs->GetTopLevelElementForGuiDialog(dialog) : nullptr;
}

// The client's dialogs through the window hooks, and the player's ship of the game status.
class ClientShipWindowHost final : public ShipInfoHost
{
public:
    // Three answers: none for a dialog that is not built, false for one that is built but hidden,
    // true for one that is shown.
    std::optional<bool> DialogVisible(const char* dialog) override
    {
        irr::gui::IGUIElement* element = FindDialog(dialog);
        if (element == nullptr)
            return std::nullopt;
        return element->isVisible();
    }
    // Looks for the dialog first and the preview second, so that the caller learns which of the
    // two is absent.
    Preview FindShipPreview() override
    {
        irr::gui::IGUIElement* dialog = FindDialog(ShipInfoManager::kDialog);
        if (dialog == nullptr)
            return Preview::kNoDialog;
        return ShipPreview(*dialog) != nullptr ? Preview::kFound : Preview::kNoPreview;
    }
    void ShowShipPreview(bool playerShip) override
    {
        irr::gui::IGUIElement* dialog = FindDialog(ShipInfoManager::kDialog);
        qvgui::QVGUIItemPreview* preview = dialog ? ShipPreview(*dialog) : nullptr;
        if (preview == nullptr)
            return;
        // Not asking for the player's ship and having no ship both end in a null pointer here, so
        // one branch clears the preview for both. Without that, the picture of an earlier ship
        // would stay.
        SpaceObject* ship = playerShip ? GetPlayerShip() : nullptr;
        if (ship == nullptr)
            preview->clearPreview();
        else
            preview->setVisage(ship->GetVisage(), ship->GetVisageSkin());
    }
    std::optional<ShipFigures> PlayerShip() override
    {
        // The cast also takes a null pointer, so having no ship and flying an object that is not a
        // Spaceship both give none.
        auto* ship = dynamic_cast<Spaceship*>(GetPlayerShip());
        if (ship == nullptr)
            return std::nullopt;
        // The model carries no subtype, weight, shield charge or energy charge: those show as empty or 0.
        ShipFigures figures;
        // The alias wins over the name: an empty alias with the name "Hawk" shows "Hawk", while
        // the alias "Lucky" would show "Lucky".
        figures.name = ship->m_alias.empty() ? ship->m_name : ship->m_alias;
        figures.typeName = ship->m_shipTypeName;
        figures.techLevel = ship->m_techLevel;
        figures.space = ship->m_cargoCapacity;
        figures.maxSpeed = ship->m_maxSpeed;
        figures.maxShield = ship->m_maxShield;
        figures.maxEnergy = ship->m_maxEnergy;
        figures.turning = ship->m_turnSpeed;
        figures.thrust = ship->m_acceleration;
        // Asked of the ship through a method, where the other figures are copied straight from its
        // fields.
        figures.visibility = ship->DetectionRange();
        return figures;
    }
    int32_t ClassLevel() override { return GetSkillLevel(ShipInfoManager::kClassSkill); }

private:
    // The dialog's direct child 100 when it is an item preview.
    static qvgui::QVGUIItemPreview* ShipPreview(irr::gui::IGUIElement& dialog)
    {
        const auto& children = dialog.getChildren();
        // The first child with the id 100 decides. If it is of another type the cast gives null
        // and the search ends there, so a later child with the same id is not considered.
        // Grandchildren are not searched.
        for (irr::u32 i = 0; i < children.size(); ++i)
            if (children[i]->getID() == 100)
                return dynamic_cast<qvgui::QVGUIItemPreview*>(children[i]);
        return nullptr;
    }
};

// The tweak and the statistics manager share this one host. It is built on the first call and
// lives until the program ends, which keeps the references held by the managers valid.
ClientShipWindowHost& ClientHost()
{
    static ClientShipWindowHost host;
    return host;
}

// The universe information, the galaxy map and the chat input of the client.
class ClientTranswarpHost final : public TranswarpHost
{
public:
    // An id of 0 in the record marks a galaxy that was not found. The region stays empty when the
    // record's region is not found, so callers have to cope with a galaxy that has no region name.
    Galaxy Describe(int32_t galaxyId) override
    {
        const GalaxyRecord record = GetGalaxy(galaxyId);
        Galaxy galaxy;
        galaxy.known = record.id != 0;
        galaxy.name = record.name;
        if (const Region* region = FindRegion(record.regionId))
            galaxy.region = region->name;
        galaxy.jumps = GalaxyRouteLength(galaxyId, false);
        // The test for a known galaxy comes first so that a record with id 0 does not count as the
        // current one while CurrentGalaxyId is 0 too.
        galaxy.current = galaxy.known && record.id == CurrentGalaxyId;
        return galaxy;
    }
    void HideWindow() override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        if (irr::gui::IGUIElement* dialog = dialogs ? dialogs->findDialog(TranswarpManager::kName) : nullptr)
            dialog->setVisible(false);
    }
    void ShowOnGalaxyMap(const std::string& galaxyName) override { qvgui::ShowGalaxyOnMap(galaxyName); }
    void InsertChatLink(const std::string& galaxyName) override
    {
        // Does nothing while the chat has not set its hook. The name is wrapped as a link, so an
        // empty name goes into the chat input as "@[Unknown Galaxy]".
        if (const auto share = chat::GetChatHooks().shareToChatInput)
            share(L"@[" + WidenBytes(galaxyName.empty() ? "Unknown Galaxy" : galaxyName) + L"]");
    }
    bool ServerSendsDestinationUpdates() override { return Feature1(kTranswarpUpdateFeature); }

private:
    static constexpr uint32_t kTranswarpUpdateFeature = 0x100000;
};

// The HUD's floating target-options panel ("targetOptionsPanel") and the game status's target.
class ClientTargetOptionsHost final : public TargetOptionsHost
{
public:
    static constexpr const char* kDialog = "targetOptionsPanel";

    // Leaves the panel built but hidden, and may be called again: an existing dialog is reused.
    // False means that there is no factory or that the dialog could not be created.
    bool BuildPanel() override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        if (dialogs == nullptr)
            return false;
        if (FindDialog(kDialog) == nullptr)
            dialogs->CreateGuiDialog(irr::core::stringw(kDialog));
        // Looked up a second time because the creation call's result is not used; this is the
        // check that the dialog now exists.
        irr::gui::IGUIElement* dialog = FindDialog(kDialog);
        if (dialog == nullptr)
            return false;
        // The widget is switched on inside a hidden dialog. A child is drawn only while its parent
        // is visible, so from here on the dialog's own flag alone shows or hides the panel, and
        // PanelShown needs to read nothing else.
        if (qvgui::QVGUITargetOptions* widget = Widget())
            widget->setVisible(true);
        dialog->setVisible(false);
        return true;
    }
    bool PanelShown() override
    {
        irr::gui::IGUIElement* dialog = FindDialog(kDialog);
        return dialog != nullptr && dialog->isVisible();
    }
    void SetReceived(bool received) override
    {
        if (qvgui::QVGUITargetOptions* widget = Widget())
            widget->setReceived(received);
    }
    void RebuildButtons() override
    {
        if (qvgui::QVGUITargetOptions* widget = Widget())
            widget->rebuildButtons();
    }
    // Only the id and the friendliness are handed out, not the object, so the manager holds no
    // pointer to a target that may be destroyed.
    std::optional<Target> CurrentTarget() override
    {
        SpaceObject* target = GetTargetSob();
        if (target == nullptr)
            return std::nullopt;
        return Target{target->m_id, IsFriendlyToPlayer(*target)};
    }

private:
    // Searches the dialog's whole tree, since the widget may lie at any depth. Open elements wait
    // on a stack, so the last child is visited before its siblings. The first match is returned,
    // and null when there is no dialog or no such widget.
    static qvgui::QVGUITargetOptions* Widget()
    {
        irr::gui::IGUIElement* dialog = FindDialog(kDialog);
        std::vector<irr::gui::IGUIElement*> open;
        if (dialog != nullptr)
            open.push_back(dialog);
        while (!open.empty())
        {
            irr::gui::IGUIElement* element = open.back();
            open.pop_back();
            if (auto* widget = dynamic_cast<qvgui::QVGUITargetOptions*>(element))
                return widget;
            const auto& children = element->getChildren();
            for (irr::u32 i = 0; i < children.size(); ++i)
                open.push_back(children[i]);
        }
        return nullptr;
    }
};

// The player's ship's items, the sound and the floating 3D texts.
class ClientWeaponHost final : public WeaponHost
{
public:
    std::optional<int32_t> PlayerShipId() override
    {
        SpaceObject* ship = GetPlayerShip();
        return ship != nullptr ? std::optional<int32_t>(ship->m_id) : std::nullopt;
    }
    // The result tells whether the list changed. Without a ship that carries items the list is
    // emptied, and that counts as a change only if it held something: two weapons give true, and a
    // second call with the now empty list gives false.
    bool EquippedWeapons(std::vector<Weapon>& weapons) override
    {
        if (auto* ship = dynamic_cast<Husk*>(GetPlayerShip()))
            return ReadEquippedWeapons(*ship, weapons);
        const bool changed = !weapons.empty();
        weapons.clear();
        return changed;
    }
    std::optional<Charge> SlowestWeapon() override
    {
        auto* ship = dynamic_cast<Husk*>(GetPlayerShip());
        Item* weapon = ship != nullptr ? ship->LongestRechargingWeapon() : nullptr;
        if (weapon == nullptr)
            return std::nullopt;
        Charge charge;
        // Readiness is in seconds here: 2.5 becomes 2500 ms. Negative values are raised to 0
        // before the conversion, because a negative double has no defined value as an unsigned
        // integer.
        charge.remainingMs = static_cast<uint32_t>(std::max(weapon->Readiness(), 0.0) * 1000);
        // Has to come before m_capacitance is read below, so that the ratio is worked out from the
        // updated charge.
        weapon->UpdateCharge();
        const double requirement = weapon->m_maxCapacitance;
        // A negative requirement is passed on as the marker -1, and a requirement of 0 gives 0 and
        // avoids a division by zero. Otherwise it is the charged share: 30 of 120 gives 0.25.
        charge.ratio = requirement < 0 ? -1 : requirement == 0 ? 0 : static_cast<float>(weapon->m_capacitance / requirement);
        return charge;
    }
    void ShowSafetyText(bool engaged) override
    {
        // While docked the text hangs over the base, otherwise over the player's ship.
        SpaceObject* over = GetDockedBase();
        if (over == nullptr)
            over = GetPlayerShip();
        // A text is acquired only once there is an object to hang it on, so none is taken and then
        // left without use. Acquiring can also fail, in which case nothing is shown.
        rendering::AnimatedText* text = over != nullptr ? rendering::AcquireAnimatedText() : nullptr;
        if (text == nullptr)
            return;
        float x = 0, y = 0;
        over->BillboardOffset(x, y);
        text->SetColour(engaged ? 0xFF00FF00 : 0xFFFF0000);
        text->SetDuration(2000);
        text->SetScaleXY(1.3f, 1.3f);
        // Moves the text 20 units beyond the object's own offset; the fraction is cut off, so an
        // offset of 35.5 gives 55.
        text->SetYOffset(static_cast<int32_t>(y + 20));
        text->SetFlags(rendering::kTextTravels | rendering::kTextGrows);
        text->Show(engaged ? L"Safety lock engaged." : L"Safety lock disengaged.", over, 100);
    }
    void PlayEffectSound(const char* file) override { PlaySoundFile(2, nullptr, -1.0f, false, file); }
};

// The universe information and the slave-jump map of the client.
class ClientSlaveOrderHost final : public SlaveOrderHost
{
public:
    Galaxy GetGalaxy(int32_t galaxyId) override { return Copy(::GetGalaxy(galaxyId)); }
    // A base record with id 0 means that the base is not known and gives none, so an unknown base
    // differs from one whose name is empty.
    std::optional<std::string> BaseName(int32_t baseId) override
    {
        const GalaxyRecord::BaseRecord base = GetBase(baseId);
        return base.id != 0 ? std::optional<std::string>(base.name) : std::nullopt;
    }
    // Fills in only the id and the name from the game status. The links and bases keep their
    // defaults; a caller that needs them has to use GetGalaxy with the id.
    Galaxy CurrentGalaxy() override
    {
        Galaxy current;
        current.id = CurrentGalaxyId;
        current.name = CurrentGalaxyName;
        return current;
    }
    // The argument true picks the slave-jump map here and in the methods below. The dialog and the
    // map inside it are looked up separately, so one being found does not stand for the other.
    bool JumpMapDialogBuilt() override { return qvgui::FindGalaxyMapDialog(true) != nullptr; }
    void SetJumpMapDialogVisible(bool visible) override
    {
        if (irr::gui::IGUIElement* dialog = qvgui::FindGalaxyMapDialog(true))
            dialog->setVisible(visible);
    }
    bool HasJumpMap() override { return qvgui::FindGalaxyMap(true) != nullptr; }
    void SetJumpMapSegments(const std::vector<std::pair<int32_t, int32_t>>& segments) override
    {
        if (qvgui::QVGUIGalaxyMapI* map = qvgui::FindGalaxyMap(true))
            map->setOrderRoute(segments);
    }
    void SetJumpMapOrigin(int32_t galaxyId, const std::string& name) override
    {
        if (qvgui::QVGUIGalaxyMapI* map = qvgui::FindGalaxyMap(true))
            map->setOriginGalaxy(galaxyId, name);
    }
    void HideJumpMapTooltip() override
    {
        if (qvgui::QVGUIGalaxyMapI* map = qvgui::FindGalaxyMap(true))
            map->hideGalaxyTooltip();
    }

private:
    // Reduces the record to what the orders need: of each base only the name is kept, under the
    // base's id.
    static Galaxy Copy(const GalaxyRecord& record)
    {
        Galaxy galaxy;
        galaxy.id = record.id;
        galaxy.name = record.name;
        galaxy.links = record.links;
        for (const auto& [id, base] : record.bases)
            galaxy.bases[id] = base.name;
        return galaxy;
    }
};

// The game status's objects, the object scene graph and the selection of the flight view.
class ClientSmallTargetHost final : public SmallTargetHost
{
public:
    // The lookup is itself a hook. While it is not set, the answer is the same null as for an
    // unknown id.
    SpaceObject* FindObject(int32_t id) override
    {
        const auto find = GetSobServices().findSob;
        return find != nullptr ? find(id) : nullptr;
    }
    SpaceObject* PlayerShip() override { return GetPlayerShip(); }
    bool Docked() override { return GetDockedBase() != nullptr; }
    bool DockedWithPlayer(int32_t shipId) override
    {
        const SpaceBase* base = GetDockedBase();
        return base != nullptr && base->HasDockedShip(shipId);
    }
    irr::video::IVideoDriver* Driver() override { return WindowVideoDriver(); }
    bool SceneVisible(SpaceObject& object) override
    {
        const int32_t graph = object.GetSceneObjectId();
        // A negative id means that the object has no scene graph. It has to be caught before the
        // cast, which would turn -1 into a very large unsigned id.
        irr::scene::ISceneNode* root = graph >= 0 ? GetGraphRootNode(static_cast<uint32_t>(graph)) : nullptr;
        return root != nullptr && root->isVisible();
    }
    // Draws one object into the given texture. Without a driver, a view or a scene graph it
    // returns early and leaves the texture as it was, so an older picture stays in it.
    void RenderObject(SpaceObject& object, irr::video::ITexture* texture) override
    {
        irr::video::IVideoDriver* driver = WindowVideoDriver();
        rendering::SingleObjectView* view = rendering::GetSingleObjectView();
        const int32_t graph = object.GetSceneObjectId();
        if (driver == nullptr || view == nullptr || graph < 0)
            return;
        // A graph out of the scene, or still being attached, is not animated by the scene: bring it to now.
        if (irr::scene::ISceneNode* root = GetGraphRootNode(static_cast<uint32_t>(graph));
            root != nullptr && (object.m_visagePending || object.m_clipped))
            root->OnAnimate(static_cast<irr::u32>(GameClock));
        // Clears colour and depth to fully transparent first, so that only the object itself
        // covers what lies behind the frame.
        driver->setRenderTarget(texture, true, true, irr::video::SColor(0));
        view->RenderObject(static_cast<uint32_t>(graph));
        // Directs drawing back to the screen. Neither buffer is cleared this time, as that would
        // wipe what the current frame has already drawn.
        driver->setRenderTarget(nullptr, false, false);
    }
    bool Marked(int32_t objectId) override { return FindTargetMarker(objectId) != nullptr; }
    bool ShiftHeld() override
    {
        const input::InputDeviceManager* devices = WindowInputDevices();
        // The key may be recorded under the general code or under that of the left or right key,
        // so all three are asked.
        return devices != nullptr && (devices->IsKeyDown(irr::KEY_SHIFT) || devices->IsKeyDown(irr::KEY_LSHIFT) ||
                                      devices->IsKeyDown(irr::KEY_RSHIFT));
    }
    void Click(SpaceObject* object) override { OnSpaceObjectClicked(object); }
    void ShiftClick(SpaceObject& object) override { RtsOrderOnObject(&object); }
    void SetHovered(int32_t objectId) override { hoverOverrideId = objectId; }
};

// The hooks below call this each time they fire instead of holding a manager. They can therefore
// be installed before the managers are created, and each one tests for null.
template <class Manager> Manager* Registered(const char* name)
{
    return LogicManager::Find<Manager>(name);
}

// The item and effect icons that the tweak and statistics tables show.
void LoadIcons()
{
    if (qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment())
    {
        qvgui::loadItemIconTables(*gui);
        qvgui::loadStatusIconTable(*gui);
    }
}

} // namespace

std::unique_ptr<ILogicHandler> CreateSuicideManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<SuicideManager>(registry);
}

std::unique_ptr<ILogicHandler> CreateRadarManager(qvgui::BindingRegistry& registry)
{
    static ClientRadarHost host;
    return std::make_unique<RadarManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateTweakManager(qvgui::BindingRegistry& registry)
{
    LoadIcons();
    return std::make_unique<TweakManager>(registry, ClientHost());
}

std::unique_ptr<ILogicHandler> CreateShipInfoManager(qvgui::BindingRegistry& registry)
{
    LoadIcons();
    return std::make_unique<ShipInfoManager>(registry, ClientHost());
}

std::unique_ptr<ILogicHandler> CreateTranswarpManager(qvgui::BindingRegistry& registry)
{
    static ClientTranswarpHost host;
    return std::make_unique<TranswarpManager>(registry, host);
}

// This manager works through its host alone, so the registry parameter is left without a name.
std::unique_ptr<ILogicHandler> CreateTargetOptionsManager(qvgui::BindingRegistry&)
{
    static ClientTargetOptionsHost host;
    return std::make_unique<TargetOptions::TargetOptionsManager>(host);
}

// The lambdas capture nothing, so they depend on no object's lifetime and fit hooks that are plain
// function pointers.
void InstallShipWindowHooks()
{
    using TargetOptions::TargetOptionsManager;
    // A new target: the open panel asks for its options.
    GetTargetingHooks().requestTargetOptions = []
    {
        if (auto* panel = Registered<TargetOptionsManager>(TargetOptionsManager::kName))
            panel->RequestTargetOptions(false);
    };
    // The weapon keys chose another weapon.
    GetKeyActionHooks().weaponSelected = [](int32_t)
    {
        if (auto* weapons = Registered<WeaponManager>(WeaponManager::kName))
            weapons->SelectedWeaponChanged();
    };
    // The frames of the objects the game marks, of squad ships, and their removal.
    SobServices& sobs = GetSobServices();
    // Adding has two paths, this one for marked objects and the next for squad ships. Removal
    // keeps them apart as well: leaving the squad goes through RemoveSquadTarget, while an object
    // that is gone goes through RemoveTarget.
    sobs.addSmallTarget = [](SpaceObject* object)
    {
        if (auto* frames = Registered<SmallTargetsManager>(SmallTargetsManager::kName))
            frames->AddTarget(object);
    };
    sobs.addSquadSmallTarget = [](SpaceObject& ship)
    {
        if (auto* frames = Registered<SmallTargetsManager>(SmallTargetsManager::kName))
            frames->AddSquadTarget(ship);
    };
    // Called for a ship that left the player's squad: its squad frame goes.
    sobs.removeSmallTarget = [](SpaceObject& ship)
    {
        if (auto* frames = Registered<SmallTargetsManager>(SmallTargetsManager::kName))
            frames->RemoveSquadTarget(ship);
    };
    // One handler serves both events, because a frame must not outlive its object whether that
    // leaves or is destroyed. An object may raise both, so RemoveTarget has to accept one that it
    // no longer holds.
    constexpr auto removeFrame = [](SpaceObject& object)
    {
        if (auto* frames = Registered<SmallTargetsManager>(SmallTargetsManager::kName))
            frames->RemoveTarget(object);
    };
    sobs.objectLeaves.Set("smallTarget", removeFrame);
    sobs.objectDestroyed.Set("smallTarget", removeFrame);
    // A galaxy picked on the slave-jump map adds its route to the order list.
    qvgui::GetGalaxyMapHooks().slaveJumpPicked = [](const std::vector<int32_t>& route)
    {
        if (auto* orders = Registered<SlaveOrderManager>(SlaveOrderManager::kName))
            orders->AddJumpPath(route);
    };
    // The game status's reset at login and logout: the slave order window closes, the weapon tab forgets
    // its lists (the next weapon report makes no sound).
    GetGameStatusHooks().resetAfterTarget.Set("windows", []
    {
        if (auto* orders = Registered<SlaveOrderManager>(SlaveOrderManager::kName))
            orders->CloseOrderWindow();
        if (auto* weapons = Registered<WeaponManager>(WeaponManager::kName))
            weapons->Reset();
    });
    qvgui::GetHudHooks().refreshOpenTargetOptions = []
    {
        // The null test has to stand before the visibility test, which calls the manager. A hidden
        // panel is left alone.
        if (auto* panel = Registered<TargetOptionsManager>(TargetOptionsManager::kName);
            panel != nullptr && panel->FloatingPanelShown())
            panel->RebuildButtons();
    };
}

std::unique_ptr<ILogicHandler> CreateWeaponManager(qvgui::BindingRegistry& registry)
{
    static ClientWeaponHost host;
    return std::make_unique<WeaponManager>(registry, host);
}

// Takes a callback in place of a host. It returns false only when there is no dialog factory; true
// says that creation was requested, not that the dialog was found afterwards.
std::unique_ptr<ILogicHandler> CreateTestManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<TestManager>(registry, [](const std::wstring& dialog) {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        if (dialogs == nullptr)
            return false;
        dialogs->CreateGuiDialog(irr::core::stringw(dialog.c_str()));
        // Built for whoever opens them, not put in front of every player at start.
        const size_t bar = dialog.find(L'|');
        // The text after the bar is the instance number: "name|3" gives 3, which picks out the
        // right one among several dialogs of the same name. The caller must supply a number there,
        // since stoi throws on text that does not start with one.
        const int32_t instance = std::stoi(dialog.substr(bar + 1));
        if (irr::gui::IGUIElement* built = dialogs->GetTopLevelElementForGuiDialog(TestManager::kDialog, instance))
            built->setVisible(false);
        return true;
    });
}

std::unique_ptr<ILogicHandler> CreateSlaveOrderManager(qvgui::BindingRegistry& registry)
{
    static ClientSlaveOrderHost host;
    return std::make_unique<SlaveOrderManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateSmallTargetsManager(qvgui::BindingRegistry& registry)
{
    static ClientSmallTargetHost host;
    return std::make_unique<SmallTargetsManager>(registry, host);
}
