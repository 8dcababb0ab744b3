/*
 * Connects the lower layers to the engine, the interface, the sound and the chat by filling tables
 * of callbacks that those layers call. InstallClientHooks runs the install functions one after
 * another, and several of them write to the same table, each setting its own fields. Many
 * callbacks look up their target when they are called, not when they are installed, so the tables
 * can be filled before the target exists. When such a look-up gives null, the callback does
 * nothing or returns a neutral value such as -1, false or an empty list.
 */
#include "app/client_hooks.h"

#include "app/client_main.h"
#include "app/cursor_setup.h"
#include "app/hud_set_up.h"
#include "app/custom_material_setup.h"
#include "app/device_options.h"
#include "app/game_callbacks.h"
#include "app/irrlicht_manager.h"
#include "app/key_input.h"
#include "app/manager_table.h"
#include "app/post_processing_setup.h"
#include "app/present_thread.h"
#include "app/selection_set_up.h"
#include "app/text_label_setup.h"
#include "app/tutorial_hooks.h"
#include "app/window_attention.h"
#include "chat/chat.h"
#include "chat/chat_hooks.h"
#include "chat/chat_window.h"
#include "core/config.h"
#include "core/wide_text_rules.h"
#include "effects/effect_hooks.h"
#include "effects/effect_node_hooks.h"
#include "effects/flag_image.h"
#include "effects/flat_marker.h"
#include "effects/hyperspace_effects.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_registry.h"
#include "effects/star_field.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "rendering/frame_steps.h"
#include "rendering/post_processor.h"
#include "rendering/object_scene_graph.h"
#include "game/ship_actions.h"
#include "game/universe/universe_info.h"
#include "gui/bound_values/bound_values.h"
#include "gui/handler_scene_nodes.h"
#include "gui/input/input_device_manager.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "gui/widgets/qvgui_window.h"
#include "logic/character/character_windows.h"
#include "logic/ship/ship_windows.h"
#include "logic/social/social_windows.h"
#include "logic/social/item_tooltip_manager.h"
#include "logic/station/station_window.h"
#include "hud/action_interface.h"
#include "hud/hud_install.h"
#include "managers/transwarp_manager.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_base.h"
#include "maps/maps_install.h"
#include "logic/inventory/inventory_window.h"
#include "logic/possessions/possessions_window.h"
#include "logic/login/login_scene.h"
#include "logic/login/login_window.h"
#include "logic/window_hooks.h"
#include "managers/black_box_manager.h"
#include "managers/dummy_item_tooltip_manager.h"
#include "managers/generic_entry_manager.h"
#include "managers/lag_killer_manager.h"
#include "messages/message_catalogue.h"
#include "messages/message_hooks.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "platform/keyboard_indicators.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/grid_repeat_scene_node.h"
#include "rendering/object_billboards.h"
#include "rendering/visage_budget.h"
#include "rendering/overlay_quads.h"
#include "rendering/rendering_manager.h"
#include "rendering/texture_reload.h"
#include "sound/music_and_ambient.h"
#include "sound/sound_connections.h"
#include "sound/sound_controller.h"
#include "visage/declarations/visage_factory.h"
#include "visage/kinds/node_kinds.h"
#include "visage/texture_caches.h"
#include "visage/visage.h"
#include "visage/visage_scene_hooks.h"
#include "visage/visage_scene_services.h"
#include "visage/visage_services.h"
#include "visage/visage_skin.h"

#include <ITimer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace
{

// The tab control with the element id inside the built dialog (instance 1), or null.
qvgui::IQVGUITabControl* DialogTabControl(const char* dialog, int32_t elementId)
{
    qvgui::QVGUIFactory* factory = GetDialogFactory();
    if (factory == nullptr)
        return nullptr;
    irr::gui::IGUIElement* top = factory->GetTopLevelElementForGuiDialog(dialog, 1);
    if (top == nullptr)
        return nullptr;
    // The search goes through all descendants of the dialog. The cast gives null both for an
    // unknown id and for an element of another type, so callers need only one test.
    return dynamic_cast<qvgui::IQVGUITabControl*>(top->getElementFromId(elementId, true));
}

// The item messages reach the item tooltips and the dialogs' tab controls here (the messages lie below
// the GUI in the fuzz build's libraries).
void InstallItemMessageHooks()
{
    ServerMessageHooks& hooks = GetServerMessageHooks();
    hooks.itemChanged = [](int32_t itemId, int32_t containerId)
    { ItemChangedSignal.emit(itemId, containerId); };
    hooks.dialogTabCount = [](const char* dialog, int32_t elementId)
    {
        qvgui::IQVGUITabControl* tabs = DialogTabControl(dialog, elementId);
        // The -1 tells a missing dialog or tab control apart from a control that has no tabs,
        // which answers 0.
        return tabs != nullptr ? static_cast<int32_t>(tabs->getTabCount()) : int32_t{-1};
    };
    hooks.selectDialogTabByCaption = [](const char* dialog, int32_t elementId, const wchar_t* caption)
    {
        // Selecting by caption is called on the concrete class, not on the interface the helper
        // returns, hence the second cast. A tab control of another class is left as it is.
        if (auto* tabs = dynamic_cast<qvgui::QVGUITabControl*>(DialogTabControl(dialog, elementId)))
            tabs->setActiveTabByCaption(caption);
    };
    hooks.selectDialogTab = [](const char* dialog, int32_t elementId, int32_t index)
    {
        if (qvgui::IQVGUITabControl* tabs = DialogTabControl(dialog, elementId))
            tabs->setActiveTab(index);
    };
    hooks.showDialog = [](const char* dialog)
    {
        qvgui::QVGUIFactory* factory = GetDialogFactory();
        // This only finds a dialog that is already built. ResetToLoginScreen shows the other half:
        // it has to create its dialog when findDialog returns null. The result tells the caller
        // which case it met.
        irr::gui::IGUIElement* found =
            factory != nullptr ? factory->findDialog(irr::core::stringw(dialog)) : nullptr;
        if (found != nullptr)
            found->setVisible(true);
        return found != nullptr;
    };
}

// What the windows' hosts reach of the application.
void InstallWindowHooks()
{
    WindowHooks& hooks = GetWindowHooks();
    hooks.dialogFactory = []() -> qvgui::QVGUIFactory* { return GetDialogFactory(); };
    hooks.guiEnvironment = []() -> qvgui::QVGUIEnvironment* { return GetGUIEnvironment(); };
    hooks.videoDriver = []() -> irr::video::IVideoDriver* { return GetVideoDriver(); };
    hooks.loadFonts = [](int32_t fontBaseSize)
    {
        if (IrrlichtManager* manager = GetIrrlichtManager())
            manager->LoadFonts(fontBaseSize);
    };
    hooks.eventTimer = []() -> EventTimer*
    {
        const IrrlichtManager* manager = GetIrrlichtManager();
        return manager != nullptr ? manager->GetEventTimer() : nullptr;
    };
    hooks.inputDevices = []() -> input::InputDeviceManager* { return input::GetInputDeviceManager(); };
    hooks.resetToLoginScreen = &ResetToLoginScreen;
    // ShutdownAndExit ends in std::exit, so code after a call of this hook does not run.
    hooks.shutdownAndExit = [] { ShutdownAndExit(); };
    // The server's disconnect returns to the login screen.
    GetServerMessageHooks().resetToLoginScreen = &ResetToLoginScreen;

    // The graphics settings window's reach into the engine device manager.
    DeviceOptionsHooks& graphics = GetDeviceOptionsHooks();
    graphics.videoModes = []
    {
        // The modes are copied into a list of the caller's own, which is empty while there is no
        // engine manager.
        std::vector<DisplayMode> modes;
        if (IrrlichtManager* irrlicht = GetIrrlichtManager())
            for (const VideoMode& mode : irrlicht->GetVideoModes())
                modes.push_back({mode.width, mode.height, mode.depth});
        return modes;
    };
    graphics.deviceSettings = []() -> GraphicsSettings*
    {
        // The caller gets the address of the settings and not a copy, so what it writes there
        // changes the settings themselves. Ask again for each use instead of keeping the pointer,
        // because ShutDownClient destroys the manager it was obtained from.
        IrrlichtManager* irrlicht = GetIrrlichtManager();
        return irrlicht != nullptr ? &irrlicht->GetGraphicsSettings() : nullptr;
    };
    graphics.placeWindow = []
    {
        IrrlichtManager* irrlicht = GetIrrlichtManager();
        // Both the manager and the configuration are tested because they come and go separately:
        // ShutDownClient clears the manager first and publishes a null configuration later.
        if (irrlicht != nullptr && GetConfig() != nullptr)
            irrlicht->PlaceWindow(GetConfig()->Settings());
    };
    // The driver is fetched at the moment of the call, so the thread is started with the driver in
    // use then and not with the one present when the hooks were filled.
    graphics.startPresentThread = [] { StartPresentThread(GetVideoDriver()); };
    graphics.registerCustomMaterials = &RegisterCustomMaterials;
}

// What the client application itself answers to the model.
void InstallApplicationServices()
{
    SobServices& services = GetSobServices();
    services.interfaceHidden = [] { return InterfaceHiddenByKey(); };
    services.effectsDetailLevel = []
    {
        const IrrlichtManager* manager = GetIrrlichtManager();
        // The -1 stands for having no engine manager, so a caller has to treat it apart from a
        // real detail level.
        return manager != nullptr ? manager->GetEffectsDetailLevel() : -1;
    };
    services.realTimeMs = []
    {
        irr::IrrlichtDevice* device = GetIrrlichtDevice();
        // Irrlicht counts real time in 32-bit milliseconds, so the widened result stays between 0
        // and 4294967295. Without a device it is 0.
        return device != nullptr ? static_cast<int64_t>(device->getTimer()->getRealTime()) : int64_t{0};
    };
    GetGameStatusHooks().hideWindowsOnLogout = []
    {
        if (qvgui::QVGUIEnvironment* environment = GetGUIEnvironment())
            qvgui::hideWindowsOnLogout(environment->getRootGUIElement());
    };
    GetGameStatusHooks().releaseHandlerSceneNodes = &ReleaseHandlerSceneNodes;
    GetUniverseHooks().galaxyChanged = [] { bound::GalaxyChanged.emit(); };
    GetLoginSceneHooks().sceneManager = &GetSceneManager;
    // A galaxy entered: the field is made again at the next frame, in the galaxy's colour word as sent.
    ServerMessageHooks& messageHooks = GetServerMessageHooks();
    // The word is read as alpha, red, green and blue from the highest byte down: 0xFF102030 gives
    // alpha 255, red 16, green 32 and blue 48.
    messageHooks.rebuildStarField = [](uint32_t colour)
    { effects::RebuildStarField(false, irr::video::SColor(colour)); };
    // The server-side messages (below the sound layer in the fuzz build's libraries) reach the music here.
    messageHooks.playMusicTrack = &PlayMusicTrack;
    messageHooks.playRandomMusic = &PlayRandomMusic;
    messageHooks.selectMusicTrack = &SetMusicSelection;
    // An absent position is passed on as a null pointer. A present one is passed as a pointer into
    // this lambda's own parameter, which is gone when the lambda returns, so it may be used during
    // the call only.
    messageHooks.playEffectSound =
        [](const std::string& name, float volume, std::optional<std::array<float, 3>> position)
    { PlaySoundFile(kSoundEffects, position ? position->data() : nullptr, volume, false, name); };
    messageHooks.flashGameWindow = &FlashGameWindow;
    // The hyperspace flash needs the engine's scene; its nodes and the post processor come with the effects
    // and the renderer.
    messageHooks.hasSceneManager = [] { return GetSceneManager() != nullptr; };
    // The number that comes with the message is not used; the effect depends only on the scene
    // manager present at the call.
    messageHooks.addHyperspaceEffect = [](int64_t) { effects::StartHyperspaceIn(GetSceneManager()); };
    messageHooks.addHyperspaceEffectLow = [](float runTime, bool reverse)
    { effects::StartHyperspaceLow(GetSceneManager(), runTime, reverse); };
    // The ship handed in is not used. Whether a post processor exists and which graphics level
    // applies are asked when the jump starts, so a change of the graphics settings before it is
    // taken into account.
    GetKeyActionHooks().startHyperspaceOut = [](SpaceObject&)
    {
        effects::StartHyperspaceOut(GetSceneManager(), rendering::GetPostProcessor() != nullptr,
                                    rendering::FrameGraphicsLevel());
    };
}

// A login scene object's visage: its look with its one track, kept by the cache under a local id and
// attached at once.
void DressLoginSceneObject(SpaceObject& object, const LoginSceneLook& look)
{
    // The two classes do not convert to each other, so one branch is cast to the base to give the
    // conditional a common type. The index is narrowed to 16 bits and therefore has to lie between
    // -32768 and 32767.
    Visage* visage = look.kind == LoginSceneLook::Kind::Indexed
                         ? static_cast<Visage*>(new IndexedVisage(static_cast<int16_t>(look.index)))
                         : new MeshNodeVisage(look.mesh, look.texture, "", "");
    // Only the rotation about z and the two colours come from the look; the other fields keep the
    // defaults of the track. It is added before the visage is registered and handed over, so
    // neither the cache nor the object is given a visage without its track.
    Visage::Animatrix track;
    track.flags = look.trackFlags;
    track.rotationSpeed.z = look.spinZ;
    track.rotationOffset.z = look.startRotationZ;
    track.colourFrom = look.colourFrom;
    track.colourTo = look.colourTo;
    visage->animatrices.push_back(track);
    visage->RegisterInCache();
    // The object takes the creator's share; the cache holds its own.
    object.SetVisage(visage);
    object.VisageChanged(true, true);
}

// The visages' factory, reader, shares and cache; the visage message registers through the cache too. The
// objects attach and place their visages' graphs, the login scene's objects among them.
void InstallVisageHooks()
{
    InstallVisageServices();
    InstallVisageSceneServices();
    GetLoginSceneHooks().dressObject = &DressLoginSceneObject;
    GetServerMessageHooks().registerCachedVisage = [](Visage& visage) { visage.RegisterInCache(); };
    GetTextureCacheHooks().listVisageTextures = &ListDeclarationTextures;
}

// Skins from the server messages: made by type, read, given to their objects or dropped.
void InstallVisageSkinHooks()
{
    InstallVisageSkinServices();
    ServerMessageHooks& hooks = GetServerMessageHooks();
    hooks.createVisageSkin = &VisageSkin::Create;
    hooks.readVisageSkinFields = [](VisageSkin& skin, BufIn& in) { skin.Unserialize(in); };
    // The end of a skin that is dropped: the pointer must not be used afterwards. A skin that goes
    // to an object leaves through the next hook instead.
    hooks.releaseVisageSkin = [](VisageSkin* skin) { delete skin; };
    hooks.setVisageSkin = [](SpaceObject& object, VisageSkin* skin) { object.SetVisageSkin(skin); };
}

// The autopilot flies with the ship-control actions' requests and shows its status through the bound value.
void InstallAutopilotHooks()
{
    InstallAutopilotServices();
    GetKeyActionHooks().autopilotStop = &AutopilotStop;
    AutopilotHooks& hooks = GetAutopilotHooks();
    hooks.publishStatus = [](const std::wstring& text)
    { bound::ApStatusText.emit(irr::core::stringw(text.c_str())); };
    hooks.dockOrStartTrade = &DockOrStartTrade;
    hooks.requestWormholeJump = &RequestWormholeJump;
}

// The game view reaches the engine, the interface and the dialogs here; its perspective switch goes to the
// engine's hook and its camera mode to the graphics options.
void InstallGameViewHooks()
{
    GameViewHooks& hooks = GetGameViewHooks();
    hooks.device = &GetIrrlichtDevice;
    hooks.guiEnvironment = &GetGUIEnvironment;
    hooks.dialogFactory = &GetDialogFactory;
    InstallGameViewServices();
    SetGameViewPerspectiveSwitch(&DoPerspective);
    // InstallWindowHooks fills other fields of this same table. Both assign single fields and do
    // not replace the table, so neither undoes the work of the other, whichever runs first.
    GetDeviceOptionsHooks().useOrthographicCamera = &GameView::SetCameraMode;
}

} // namespace

// The callbacks that work on the chat model ask for it on each call. A line or a channel change
// that arrives while there is no chat is dropped and not kept for later.
void InstallChatHooks()
{
    ServerMessageHooks& messages = GetServerMessageHooks();
    messages.showChatChannel = [](const std::string& name, bool shown)
    {
        chat::Chat* model = chat::Chat::Get();
        // The name arrives as bytes and is widened for the look-up. An unknown channel gives null,
        // and then neither signal is sent.
        chat::ChatChannel* channel = model != nullptr ? model->FindChannel(WidenBytes(name)) : nullptr;
        if (channel != nullptr)
            (shown ? model->channel_shown : model->channel_hidden).emit(channel);
    };
    messages.addChatLine = [](const std::wstring& channel, uint32_t colour, const std::wstring& text)
    {
        if (chat::Chat* model = chat::Chat::Get())
            model->AddChatLine(channel.c_str(), irr::video::SColor(colour), text);
    };
    messages.addChannelLine = [](const std::wstring& channel, const std::wstring& speaker,
                                 std::optional<uint32_t> colour, const std::wstring& text)
    {
        // The optional keeps "no colour sent" apart from a colour of 0: an absent one becomes
        // kNoColour, while a sent 0 is passed on as 0.
        if (chat::Chat* model = chat::Chat::Get())
            model->AddIncomingLine(channel.c_str(), speaker, irr::video::SColor(colour.value_or(chat::kNoColour)),
                                   text);
    };
    messages.addFocusedChannelLine = [](uint32_t colour, const std::wstring& text)
    {
        chat::Chat* model = chat::Chat::Get();
        // With no channel focused there is nowhere to put the line, so it is dropped.
        if (model != nullptr && model->FocusedChannel() != nullptr)
            model->AddChatLine(model->FocusedChannel()->name.c_str(), irr::video::SColor(colour), text);
    };
    messages.isChatIgnored = [](const std::wstring& name)
    {
        const chat::Chat* model = chat::Chat::Get();
        return model != nullptr && model->IsIgnored(name);
    };
    GetKeyActionHooks().typingActive = []
    {
        // Typing counts as active for either of two reasons: the chat's input line is in use, or
        // the element that has the focus takes typed text. The interface is asked only when the
        // chat has not already answered yes.
        const chat::Chat* model = chat::Chat::Get();
        if (model != nullptr && model->inputActive)
            return true;
        const qvgui::QVGUIEnvironment* gui = GetGUIEnvironment();
        return gui != nullptr && TakesTypedText(gui->getFocus());
    };

    // The chat window: its element type, its input line for shared links and its frame colours.
    chat::InstallChatWindow(&GetDialogFactory);
    chat::ChatHooks& hooks = chat::GetChatHooks();
    hooks.playSound = [](const char* file) { PlaySoundFile(kSoundEffects, nullptr, -1.f, false, file); };
    hooks.showBlackBoxText = [](const std::string& text)
    {
        if (managers::BlackBoxManager* blackBox = managers::BlackBoxManager::Find())
            blackBox->ShowText(text);
    };
    hooks.saveLagKiller = []
    {
        const managers::LagKillerManager* lagKiller = managers::LagKillerManager::Find();
        // False covers two cases, a missing manager and a failed save, because SaveConfig is
        // called only when the manager was found.
        return lagKiller != nullptr && lagKiller->SaveConfig();
    };
    hooks.openTextEntry = [](const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                             const std::string& slotName, int32_t lines, int32_t width)
    {
        if (managers::GenericEntryManager* entry = managers::GenericEntryManager::Find())
            entry->OpenEntry(caption, text, target, slotName, lines, width);
    };
    // An item link's left click: the item tooltip of that name.
    hooks.showItemTooltip = [](const std::wstring& itemName)
    {
        if (managers::DummyItemTooltipManager* tooltip = managers::DummyItemTooltipManager::Find())
            tooltip->RequestItem(itemName);
    };
    hooks.centreGalaxyMap = [](const std::string& galaxyName) { qvgui::CentreGalaxyMapOn(galaxyName, true); };
    hooks.selectGalaxyOnMap = [](const std::string& galaxyName) { qvgui::SelectGalaxyOnMap(galaxyName); };
    // The map's share entry puts the galaxy's link into the chat's input line.
    qvgui::GetGalaxyMapHooks().shareToChat = [](const std::wstring& text)
    {
        // The chat's hook is read when the player shares and not at installation, so it may be
        // filled after this one. It is tested first because an empty hook cannot be called.
        if (const auto share = chat::GetChatHooks().shareToChatInput)
            share(text);
    };
    // The maps draw a beacon on the transwarp window's destinations.
    qvgui::GetGalaxyMapHooks().transwarpBeacons = []
    {
        const managers::TranswarpManager* transwarp = managers::TranswarpManager::Find();
        return transwarp != nullptr ? transwarp->BeaconGalaxies() : std::vector<int32_t>{};
    };
    hooks.resetVideoDevice = []
    {
        // The driver is given the size it already has, so its resize work is repeated while the
        // dimensions stay the same.
        if (irr::video::IVideoDriver* driver = GetVideoDriver())
            driver->OnResize(driver->getScreenSize());
    };
    hooks.reloadAllTextures = []
    {
        if (irr::video::IVideoDriver* driver = GetVideoDriver())
            rendering::ReloadTexturesFromFiles(*driver);
    };
}

// What the frame asks of the application: the interface, the hide key, the keyboard, the background
// stars, the game view's cameras, the particle systems and the overlay quads.
void InstallRenderingHooks()
{
    rendering::RenderFrameHooks& hooks = rendering::GetRenderFrameHooks();
    hooks.interfaceExists = [] { return GetGUIEnvironment() != nullptr; };
    hooks.drawInterfaceStep = [](float progress)
    {
        if (qvgui::QVGUIEnvironment* environment = GetGUIEnvironment())
            environment->drawAllWhileLoading(progress);
    };
    hooks.drawInterface = []
    {
        if (qvgui::QVGUIEnvironment* environment = GetGUIEnvironment())
            environment->drawAll();
    };
    hooks.hideInterfacePressed = [] { return InterfaceHiddenByKey(); };
    hooks.scrollLockOn = []
    {
        // The display handle is read from the OpenGL on Linux member of the driver's data, so this
        // holds for such a driver only. Without a driver the lock counts as off.
        irr::video::IVideoDriver* driver = GetVideoDriver();
        return driver != nullptr &&
               platform::ScrollLockOn(driver->getExposedVideoData().OpenGLLinux.X11Display);
    };
    // Rebuilds the stars in the colour they already have, unlike the server message's hook of the
    // same name, which brings a new colour.
    hooks.rebuildStarField = [] { effects::RebuildStarField(false, effects::StarFieldColour()); };
    hooks.updateTargetInterface = []
    {
        if (qvgui::IActionInterface* target = qvgui::ActionRegistry::Get().Find(qvgui::kTargetActionTag))
            target->update();
    };
    hooks.updateCameraAspect = &UpdateCameraAspect;
    // The particle systems take a 32-bit clock, so only the low 32 bits pass: 4294967297 arrives
    // as 1.
    hooks.updateParticleSystems = [](int64_t clock) { particles::UpdateParticleSystems(static_cast<uint32_t>(clock)); };
    hooks.drawScreenOverlayQuads = [] { DrawOverlayQuads(GetVideoDriver()); };
    // The star box follows the docked base's graph, else the player ship's.
    effects::GetStarFieldHooks().focusPoint = [](irr::core::vector3df& point)
    {
        // The ship is considered only when there is no docked base. A base that has no graph yet
        // ends in false below and does not fall back to the ship.
        SpaceObject* focus = GetDockedBase();
        if (focus == nullptr)
            focus = GetPlayerShip();
        irr::scene::ISceneNode* root =
            focus != nullptr ? GetGraphRootNode(static_cast<uint32_t>(focus->GetSceneObjectId())) : nullptr;
        // On false the caller's point is left untouched, so the result has to be checked before
        // the point is used.
        if (root == nullptr)
            return false;
        // Irrlicht returns the absolute position stored at the node's last update, so a move made
        // since then is not yet in it.
        point = root->getAbsolutePosition();
        return true;
    };
    // The visages' repeating planes; the parent holds each node made.
    GridRepeatHooks& grid = GetGridRepeatHooks();
    grid.makeGridRepeatNode = [](irr::scene::ISceneNode* parent, float spacingX, float spacingY,
                                 int32_t pass) -> irr::scene::ISceneNode*
    {
        // The parent supplies the scene manager and will be the holder of the node, so without one
        // nothing can be made.
        if (parent == nullptr)
            return nullptr;
        auto* node =
            new rendering::gridrepeat::GridRepeatSceneNode(parent, parent->getSceneManager(), spacingX, spacingY, pass);
        // A new node starts with one reference and its parent adds a second; dropping the
        // creator's leaves exactly one, the parent's. The returned pointer is therefore borrowed:
        // the caller must not drop it, and removing the node from its parent can destroy it.
        node->drop();
        return node;
    };
    grid.makeGridRepeat2Node = [](irr::scene::ISceneNode* parent, irr::scene::ISceneNode* held, float sizeX,
                                  float sizeY, float spacingX, float spacingY,
                                  int32_t pass) -> irr::scene::ISceneNode*
    {
        // Besides the parent, this kind needs the node it is to repeat, so a null there is refused
        // before anything is allocated.
        if (parent == nullptr || held == nullptr)
            return nullptr;
        auto* node = new rendering::gridrepeat::GridRepeat2SceneNode(
            parent, parent->getSceneManager(), held, {sizeX, sizeY}, {spacingX, spacingY}, pass);
        node->drop();
        return node;
    };
}

// The flat markers' users: the object model, order feedback, the autopilot, the game status reset and the
// server's visual indicators.
void InstallFlatMarkerHooks()
{
    effects::InstallFlatMarkerServices();
    GetServerMessageHooks().showFlatMarker = [](const FlatMarkerLook& look)
    {
        effects::FlatMarkerSetup setup;
        setup.x = look.x;
        setup.y = look.y;
        setup.z = look.z;
        setup.colour = irr::video::SColor(look.colour);
        setup.durationMs = look.lifetime;
        setup.kind = look.style;
        setup.scale = look.scale;
        setup.periodMs = look.size;
        setup.upright = look.tilted;
        setup.texture = look.texture;
        setup.glowTexture = look.secondTexture;
        // The id of the object to follow has no field in the setup, so it travels beside it.
        effects::ShowServerFlatMarker(setup, look.followId);
    };
}

// The functions defined above set different fields even where they share a table, so their order
// among themselves does not decide which callback wins. The other calls may write to the same
// tables, and there the later assignment to a field replaces the earlier one; compare the fields
// before moving a call or adding one.
void InstallClientHooks()
{
    InstallGameStatusServices();
    // The graphs are given the function and not its present result, so they can obtain the scene
    // manager that exists when they need it.
    SetGraphSceneManager(&GetSceneManager);
    InstallGraphServices();
    rendering::InstallObjectBillboardServices();
    rendering::InstallVisageBudget();
    InstallApplicationServices();
    InstallRenderingHooks();
    InstallPostProcessingHooks();
    InstallCursorHooks();
    InstallVisageHooks();
    InstallVisageSkinHooks();
    particles::InstallParticleHooks();
    effects::InstallEffectHooks();
    effects::InstallEffectNodeHooks();
    flagimage::InstallTeamFlagServices();
    InstallAutopilotHooks();
    InstallSoundServices();
    InstallWindowHooks();
    // The dock key's "predock.wav", among the game's effect sounds.
    GetKeyActionHooks().playInterfaceSound = [](const char* file)
    { PlaySoundFile(kSoundEffects, nullptr, -1.f, false, file); };
    InstallLoginScreenHooks();
    InstallServerMessages();
    InstallItemMessageHooks();
    InstallGameViewHooks();
    InstallSelectionHooks();
    InstallFlatMarkerHooks();
    InstallTutorialHooks();
    InstallChatHooks();
    InstallTextLabelHooks();
    InstallCharacterWindowHooks();
    InstallInventoryWindowHooks();
    InstallPossessionsWindowHooks();
    InstallShipWindowHooks();
    InstallSocialWindowHooks();
    InstallItemTooltipHooks();
    InstallStationWindowHooks();
    // The HUD and the maps below receive the accessor instead of the factory itself.
    // ShutDownClient destroys the factory, and a stored pointer to it would then dangle, while the
    // accessor can be asked again.
    qvgui::InstallHud(&GetDialogFactory);
    InstallHudMessageHooks();
    qvgui::InstallMaps(&GetDialogFactory);
    GetServerMessageHooks().showGalaxyOnMap = &qvgui::ShowGalaxyOnMap;
}
