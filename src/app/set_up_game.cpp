#include "app/set_up_game.h"

#include "app/custom_material_setup.h"
#include "app/dialog_placement.h"
#include "app/game_callbacks.h"
#include "app/key_input.h"
#include "app/loading_screen.h"
#include "app/logic_registration.h"
#include "app/main_loop.h"
#include "app/manager_table.h"
#include "app/modal_boxes.h"
#include "app/post_processing_setup.h"
#include "app/selection_set_up.h"
#include "app/start_game_controller.h"
#include "chat/chat_set_up.h"
#include "core/config.h"
#include "core/shared_constants.h"
#include "diagnostics/deadlock_detector.h"
#include "effects/interference_effect.h"
#include "effects/effect_base.h"
#include "effects/light_manager.h"
#include "effects/point_sprite_node.h"
#include "effects/object_effects.h"
#include "effects/particles/particle_registry.h"
#include "effects/star_field.h"
#include "game/autopilot.h"
#include "game/object_loop.h"
#include "game/tutorial/tutorial.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/binding_registry.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "hud/action_interface.h"
#include "hud/gameplay_tips.h"
#include "hud/target_interface.h"
#include "managers/connect_manager.h"
#include "rendering/frame_steps.h"
#include "rendering/game_view.h"
#include "visage/visage_scene_hooks.h"
#include "rendering/rendering_manager.h"
#include "rendering/single_object_view.h"
#include "services/available_memory.h"
#include "services/client_folders.h"
#include "services/logic_manager.h"
#include "sound/music_and_ambient.h"
#include "sound/sound_connections.h"
#include "visage/background_loader.h"
#include "visage/declarations/station_builders.h"
#include "visage/indexed_visage_factory.h"
#include "visage/named_visage_factory.h"

#include <glog/logging.h>

namespace
{

constexpr const char* kRootFile = "UI/XML/root.xml";
constexpr const char* kBindingsFile = "UI/XML/bindings.xml";
// Below this much usable memory the set-up lets the driver drop textures down to this many MiB.
constexpr int64_t kLowMemoryBytes = 128ll * 1024 * 1024;
constexpr irr::s32 kLowMemoryTextureMegabytes = 128;
// Read through to the element defaults and leave the defaults out when saving.
constexpr irr::s32 kAttributeDefaultsReadThroughOmit = 3;
// The input action that strips the ship name tags to their icons.
constexpr int32_t kNameTagAction = 54;

// The player's saved chat commands (edited with the SaveCommands command).
void RunStartupCommands()
{
    chat::RunCommandFile(ConfigFolder() + "commands.txt");
}

} // namespace

std::string SetUpGame()
{
    ClientParts& parts = GetClientParts();
    qvgui::QVGUIEnvironment* environment = GetGUIEnvironment();
    qvgui::BindingRegistry* registry = GetBindingRegistry();
    if (environment == nullptr || registry == nullptr)
        return "The interface could not be set up.";
    DrawLoadingScreen(0.05f);
    bound::RegisterGameValues(*registry);
    RegisterChatKey(*registry);
    environment->setAttributeDefaultsMode(kAttributeDefaultsReadThroughOmit);
    environment->loadElementDefaults(parts.config->GetDefaultAttributesPath().c_str());

    parts.logic = std::make_unique<LogicManager>();
    LogicManager::SetLogicManager(parts.logic.get());
    InstallDialogLayout(*parts.logic, ConfigFolder() + "dialogs.xml");
    parts.dialogManager = std::make_unique<DialogManagerSlots>(*parts.logic, *registry);
    parts.logic->BroadcastEvent(kLogicEventSetUp);
    parts.handlers = CreateLogicHandlers(*parts.logic, LogicRegistrations(), *registry);
    // Before anything that sets up a material: shaders, the GUI factory, the visage factories, the frame.
    CreateCustomMaterials(parts);
    CreatePostProcessor(parts, 0.05f, 0.3f);

    DrawLoadingScreen(0.3f);
    // The engine-device manager installed the boxes with the GUI; their nested loop runs our frames.
    SetModalFrameHook(&RunNestedFrame);
    // Its textures go to the driver under the names the driver's own loading would give them.
    if (irr::IrrlichtDevice* device = parts.irrlicht->GetIrrlichtDevice())
        StartBackgroundLoader(*device, &TexturePathHook);

    parts.dialogFactory = std::make_unique<qvgui::QVGUIFactory>(*environment, kRootFile);
    parts.dialogFactory->setStringTableSource(&GetStringTable);
    parts.dialogFactory->setRectangleSource(&StoredDialogRectangle);
    ConnectSoundToInterface(environment, parts.dialogFactory.get());
    GetManagerTable().SetDialogFactory(parts.dialogFactory.get());
    // Without the dialog list the client still runs (its boxes and the log say what is missing).
    parts.dialogFactory->loadRoot();
    if (!qvgui::ReadBindingsFile(*registry, kBindingsFile))
        LOG(WARNING) << "The bindings file " << kBindingsFile << " could not be read";
    // The target panel's values bind by name, so the interface comes after the bindings.
    qvgui::ActionRegistry::Get().Set(qvgui::kTargetActionTag, new qvgui::TargetInterface(*registry, environment));
    SetupTutorialEvents();
    qvgui::FillGameplayTips();
    bound::RegisterAutopilotStatusText(*registry);
    AutopilotStatusText();
    parts.logic->BroadcastEvent(kLogicEventGuiCreated);
    DrawLoadingScreen(0.7f);

    if (QueryAvailableMemory() < kLowMemoryBytes)
        if (irr::video::IVideoDriver* driver = parts.irrlicht->GetVideoDriver())
            driver->flushTextures(kLowMemoryTextureMegabytes);
    CreateIndexedVisageSceneGraphFactory();
    CreateNamedVisageSceneGraphFactory();
    RegisterDeclarationBuilders(*GetIndexedVisageSceneGraphFactory(), *GetNamedVisageSceneGraphFactory());
    // Ship name tags show their icons alone while the tag action is held.
    GetShipNameTagHooks().nameTagActionHeld = [] { return IsActionActive(kNameTagAction); };
    // The frame's drawing, once the managers, the interface and the scene are there.
    if (irr::IrrlichtDevice* device = parts.irrlicht->GetIrrlichtDevice())
    {
        particles::InitParticleSystems(device);
        effects::InitEffects();
        effects::SetEffectSceneManager(parts.irrlicht->GetSceneManager());
        parts.rendering = std::make_unique<rendering::RenderingManager>(device, parts.irrlicht->GetSceneManager());
        rendering::SetRenderingManager(parts.rendering.get());
        effects::CreateInterferenceEffect(parts.irrlicht->GetSceneManager());
        InstallLightManager(device, rendering::FrameGraphicsLevel());
        effects::CreatePointSpriteNodes(parts.irrlicht->GetSceneManager(), rendering::FrameGraphicsLevel());
        parts.singleObjectView =
            std::make_unique<rendering::SingleObjectView>(parts.rendering.get(), parts.irrlicht->GetSceneManager());
        rendering::SetSingleObjectView(parts.singleObjectView.get());
    }
    PlayAmbientSet();
    // The cameras come before the star field, which hangs under the active one.
    try
    {
        GameView::Init();
    }
    catch (const std::string& reason)
    {
        return reason;
    }
    BeginSelection();
    // The first field is made once stars are allowed, between the two rebuilds.
    effects::SetStarFieldSceneManager(parts.irrlicht->GetSceneManager());
    effects::RebuildStarField(true, irr::video::SColor(kWhite));
    effects::EnableStarField();
    effects::RebuildStarField(true, irr::video::SColor(kWhite));
    // The login scene rebuilds the star field, so it comes once stars are on.
    if (managers::ConnectManager* login = managers::ConnectManager::Find())
        login->PrepareLoginScene();
    StartDeadlockDetector();
    StartObjectLoopPrefetch();
    RunStartupCommands();
    bound::GalaxyChanged.emit();
    DrawLoadingScreen(0.99f);
    RemoveLoadingScreen(*environment);
    LOG(INFO) << "The game is set up";
    return {};
}
