// The seams still open: every hook that is empty after the client's full set-up. A lower layer calls up
// into a higher one through a table of hooks that the providing subsystem fills at set-up; a hook that stays
// empty marks integration still owed. The list below is exact: when your change fills a hook, take its line
// out; when a hook that was filled goes empty, this test fails.
#include "app/client_start_up_fixture.h"

#include "app/device_options.h"
#include "app/set_up_game.h"
#include "chat/chat_hooks.h"
#include "maps/galaxy_map_2d.h"
#include "core/config.h"
#include "effects/particles/spark_particles.h"
#include "effects/star_field.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/object_loop.h"
#include "game/ship_actions.h"
#include "game/targeting.h"
#include "game/tutorial/tutorial.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "hud/hud_hooks.h"
#include "logic/login/login_scene.h"
#include "logic/options/options_manager.h"
#include "logic/window_hooks.h"
#include "messages/message_hooks.h"
#include "model/objects/sob_services.h"
#include "net/client_messages/client_message_hooks.h"
#include "net/server_globals.h"
#include "rendering/game_view.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/text_labels.h"
#include "services/event_lines.h"
#include "visage/texture_caches.h"
#include "visage/visage_scene_hooks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace
{

// Table.member of every hook no subsystem fills yet.
const std::set<std::string> kOpenSeams = {
    "ParticleHooks.visibilityRange",
};

// Converts to any member type: the longest brace list of these a table takes is its member count.
struct AnyMember
{
    // Declared without a body, because it is used only inside the requires expression of
    // MemberCount, which the compiler checks but does not evaluate. It converts to a composite
    // member as a whole, so such a member counts as one and not as its steps.
    template <class T> operator T() const;
};

// Counts the members of an aggregate at compile time by trying longer and longer brace lists. For
// a table of two hooks, lists of one and of two AnyMember are accepted and a list of three is not,
// so the recursion stops with two Members and returns 2. Members starts out empty and is never
// given by the caller, who names only the table.
template <class Table, class... Members> constexpr std::size_t MemberCount()
{
    // Asks whether one initialiser more than the Members gathered so far still fits. Because Table
    // is a template parameter, a list that is too long makes the requires expression false instead
    // of stopping the compilation, and that ends the count.
    if constexpr (requires { Table{Members{}..., AnyMember{}}; })
        return MemberCount<Table, Members..., AnyMember>();
    else
        return sizeof...(Members);
}

// One row of a table's list: the member's name and whether it is filled, or for a composite hook
// the state of each step. The values are taken when the row is built, so a hook filled later does
// not change it.
struct Hook
{
    // For a plain hook. The steps stay empty, and that is how Seams::Add tells a plain hook from a
    // composite one.
    Hook(const char* member, bool filled) : member(member), filled(filled) {}
    // A composite hook: each of its steps is a seam of its own, "Table.member.step".
    template <class... Args>
    Hook(const char* member, const HookSteps<Args...>& steps) : member(member), filled(true), steps(steps.Steps())
    {
    }
    // Not owned. The names come from QV_HOOK, which turns the member into a string literal, so the
    // pointer stays valid for the whole run.
    const char* member;
    // Read only when steps is empty. The composite constructor sets it to true, so a composite
    // whose list of steps came back empty would be entered as one filled hook under its own name.
    bool filled;
    // The step's name without the table and member in front, and whether that step is filled.
    std::vector<std::pair<std::string, bool>> steps;
};

// Gathers the state of the hooks under full dotted names. It keeps two sets, and every name in
// open_ is also in all_: with both, the test can tell a listed hook that has been filled (in all_
// only) from a listed name that matches no hook (in neither).
class Seams
{
public:
    // Every member of the table, by name: a table that gains a hook does not compile until it is listed.
    template <class Table, std::size_t N> void Add(const char* table, const Hook (&hooks)[N])
    {
        // N is deduced from the length of the brace list at the call, while Table has to be named
        // there because no argument carries it. Only the number is compared, so each member must
        // be written once; a misspelt member already fails inside QV_HOOK, where hooks.member does
        // not compile. The order of the list does not matter.
        static_assert(N == MemberCount<Table>(), "list every hook of the table");
        // The rows are temporaries made for the call. They live until it returns, and what is kept
        // of them is copied into strings, so nothing here may store a pointer or reference to a
        // row.
        for (const Hook& hook : hooks)
        {
            // The table text and the member give the key that kOpenSeams has to spell in the same
            // way: "ParticleHooks" and visibilityRange become "ParticleHooks.visibilityRange".
            const std::string name = std::string(table) + "." + hook.member;
            // A plain hook is entered under its own name. A composite one is entered only through
            // its steps: a member h of table T with step a filled and step b empty gives T.h.a and
            // T.h.b, of which only T.h.b is open, and T.h itself is no key that could be listed.
            if (hook.steps.empty())
                Add(name, hook.filled);
            // Does nothing for a plain hook, whose steps are empty, so this loop and the branch
            // above never both enter names for one hook.
            for (const auto& [step, filled] : hook.steps)
                Add(name + "." + step, filled);
        }
    }
    // The single place where names enter the sets. The template overload ends here for each hook
    // or step, and ReadSeams calls it directly for the seams that are no members of a hooks table:
    // the rows of the element factory and the event line sink.
    void Add(const std::string& name, bool filled)
    {
        // Entered whether filled or not, since the test looks here to learn if a listed name
        // exists at all. Were the same name added twice, the sets would keep one entry, and a
        // single empty reading would be enough to leave it open.
        all_.insert(name);
        if (!filled)
            open_.insert(name);
    }
    // Both getters return references into this object, so the Seams has to outlive their use; the
    // test keeps it in a local until its last check.
    const std::set<std::string>& All() const { return all_; }
    const std::set<std::string>& Open() const { return open_; }

private:
    // Ordered sets, so the names in a failure message come out sorted and do not depend on the
    // order in which ReadSeams visits the tables.
    std::set<std::string> all_;
    std::set<std::string> open_;
};

// A hook filled or not; a composite hook (HookSteps) by its steps.
#define QV_HOOK(member) QvHook(#member, hooks.member)

// For hooks that can be compared with nullptr. The text is the member's name as QV_HOOK spelled
// it, and the hook is only tested here, never called.
template <class T> Hook QvHook(const char* member, const T& hook)
{
    // The comparison picks the plain constructor of Hook, because its result is a bool.
    return Hook(member, hook != nullptr);
}
// The more specialised overload, chosen by the compiler whenever the member is a HookSteps. A
// member that changes from a plain hook into a composite one therefore needs no change in
// ReadSeams, but its keys gain the step names, so a line for it in kOpenSeams has to change too.
template <class... Args> Hook QvHook(const char* member, const HookSteps<Args...>& steps)
{
    return Hook(member, steps);
}

// What every hooks table holds now.
Seams ReadSeams()
{
    // Each table is read in a block of its own because QV_HOOK refers to a local that must be
    // called hooks; the braces let every block use that name again for another type. To add a
    // table, copy a block and give the type, the text for the keys and every member. The order of
    // the blocks has no effect on the result.
    Seams seams;
    {
        const SobServices& hooks = GetSobServices();
        // The type in angle brackets drives the compile-time count and the text beside it only
        // forms the keys, so the compiler does not notice if the two drift apart. Keep the text
        // equal to the type's name, or the keys in the failure messages point to the wrong table.
        seams.Add<SobServices>("SobServices", {QV_HOOK(findSob),
                                               QV_HOOK(findDetachedSob),
                                               QV_HOOK(playerShip),
                                               QV_HOOK(isFriendlyToPlayer),
                                               QV_HOOK(createVisage),
                                               QV_HOOK(findCachedVisage),
                                               QV_HOOK(unserializeVisage),
                                               QV_HOOK(serializeVisage),
                                               QV_HOOK(visageId),
                                               QV_HOOK(visageTypeId),
                                               QV_HOOK(grabVisage),
                                               QV_HOOK(releaseVisage),
                                               QV_HOOK(playLoopingSound),
                                               QV_HOOK(updateFloaty),
                                               QV_HOOK(objectLeaves),
                                               QV_HOOK(objectDestroyed),
                                               QV_HOOK(updateMissionIndicator),
                                               QV_HOOK(showMissionIndicator),
                                               QV_HOOK(playSoundAt),
                                               QV_HOOK(playSoundFile),
                                               QV_HOOK(playerShipDetailsRead),
                                               QV_HOOK(signatureFieldIndex),
                                               QV_HOOK(bodyIndex),
                                               QV_HOOK(currentTarget),
                                               QV_HOOK(hasDockedBase),
                                               QV_HOOK(dockedBase),
                                               QV_HOOK(targetableIndex),
                                               QV_HOOK(characterLevel),
                                               QV_HOOK(setTargetData),
                                               QV_HOOK(autopilotRetry),
                                               QV_HOOK(isSquadMember),
                                               QV_HOOK(isTeamMember),
                                               QV_HOOK(visageBudget),
                                               QV_HOOK(attachVisageGraph),
                                               QV_HOOK(releaseGraph),
                                               QV_HOOK(setGraphInScene),
                                               QV_HOOK(graphHeight),
                                               QV_HOOK(playerDetectionFactor),
                                               QV_HOOK(showNameBillboard),
                                               QV_HOOK(removeNameBillboard),
                                               QV_HOOK(visageValid),
                                               QV_HOOK(placeVisageGraph),
                                               QV_HOOK(visageClips),
                                               QV_HOOK(clipView),
                                               QV_HOOK(addSmallTarget),
                                               QV_HOOK(addSquadSmallTarget),
                                               QV_HOOK(removeSmallTarget),
                                               QV_HOOK(playerDockState),
                                               QV_HOOK(directionalIndicator),
                                               QV_HOOK(attachTeamFlag),
                                               QV_HOOK(removeTeamFlag),
                                               QV_HOOK(findBuffNode),
                                               QV_HOOK(makeBuffNode),
                                               QV_HOOK(removeBuffNode),
                                               QV_HOOK(liveBuffNodes),
                                               QV_HOOK(effectsDetailLevel),
                                               QV_HOOK(interfaceHidden),
                                               QV_HOOK(realTimeMs),
                                               QV_HOOK(makeMissionMarker),
                                               QV_HOOK(releaseMissionMarker),
                                               QV_HOOK(showMissionMarker),
                                               QV_HOOK(scaleGraph),
                                               QV_HOOK(screenToWorldPlane),
                                               QV_HOOK(laserVisageKind),
                                               QV_HOOK(playSoundFileAtVolume),
                                               QV_HOOK(stopAllSounds),
                                               QV_HOOK(deleteVisageSkin),
                                               QV_HOOK(removeVisageSkin),
                                               QV_HOOK(applyVisageSkin),
                                               QV_HOOK(substituteVisage),
                                               QV_HOOK(visageSkinChanged),
                                               QV_HOOK(hiddenStateChanged)});
    }
    {
        const ProjectileServices& hooks = GetProjectileServices();
        seams.Add<ProjectileServices>("ProjectileServices",
                                      {QV_HOOK(loggedIn), QV_HOOK(makeBareGraph), QV_HOOK(plasmaVisageKind),
                                       QV_HOOK(scaleGraphRoot), QV_HOOK(sizeRootBillboard)});
    }
    {
        // A hook added to this struct changes MemberCount and stops the build here until it has a
        // QV_HOOK of its own; a hook removed from it stops the build as well, because the name in
        // the list no longer compiles.
        const GameStatusHooks& hooks = GetGameStatusHooks();
        seams.Add<GameStatusHooks>(
            "GameStatusHooks",
            {QV_HOOK(dockedStationSeesByRadarOnly),
             QV_HOOK(eraseOrderFeedback), QV_HOOK(clearOrderFeedback), QV_HOOK(hideWindowsOnLogout),
             QV_HOOK(resetBeforePlayer), QV_HOOK(resetAfterTarget), QV_HOOK(resetAfterObjects),
             QV_HOOK(releaseHandlerSceneNodes), QV_HOOK(resetAfterSceneNodes), QV_HOOK(resetAfterAutopilot)});
    }
    {
        const ServerGlobalsHooks& hooks = GetServerGlobalsHooks();
        seams.Add<ServerGlobalsHooks>("ServerGlobalsHooks",
                                      {QV_HOOK(resetGameStatus), QV_HOOK(clearVisageCache),
                                       QV_HOOK(releaseItemPreviews), QV_HOOK(buildLoginScene),
                                       QV_HOOK(connectionOpened)});
    }
    {
        const ClientMessageHooks& hooks = GetClientMessageHooks();
        seams.Add<ClientMessageHooks>("ClientMessageHooks",
                                      {QV_HOOK(lastPositionStamp), QV_HOOK(jumpRequested), QV_HOOK(itemSold),
                                       QV_HOOK(beginSkinSelection)});
    }
    {
        // This table belongs to the published Config and is not reached through a global getter of
        // its own. The pointer is used without a test for null, so a config must have been
        // published before ReadSeams runs; the test therefore goes through the client's set-up
        // first.
        const ConfigNeighbours& hooks = GetConfig()->Neighbours();
        seams.Add<ConfigNeighbours>("ConfigNeighbours", {QV_HOOK(setRadarPan), QV_HOOK(findMissionTracker)});
    }
    {
        const KeyActionHooks& hooks = GetKeyActionHooks();
        seams.Add<KeyActionHooks>("KeyActionHooks",
                                  {QV_HOOK(typingActive), QV_HOOK(autopilotStop), QV_HOOK(undock),
                                   QV_HOOK(startHyperspaceOut), QV_HOOK(openGalaxyMapChoice),
                                   QV_HOOK(weaponSelected), QV_HOOK(playInterfaceSound)});
    }
    {
        const AutopilotHooks& hooks = GetAutopilotHooks();
        seams.Add<AutopilotHooks>("AutopilotHooks",
                                  {QV_HOOK(publishStatus), QV_HOOK(acquireDestinationMarker),
                                   QV_HOOK(releaseDestinationMarker), QV_HOOK(routeChanged),
                                   QV_HOOK(avoidSetsChanged), QV_HOOK(dockOrStartTrade),
                                   QV_HOOK(requestWormholeJump), QV_HOOK(orderSelectedUnits)});
    }
    {
        // A table with a single hook still needs the inner braces: they form the array of one row
        // from which N is deduced as 1.
        const TextureCacheHooks& hooks = GetTextureCacheHooks();
        seams.Add<TextureCacheHooks>("TextureCacheHooks", {QV_HOOK(listVisageTextures)});
    }
    {
        const TargetingHooks& hooks = GetTargetingHooks();
        seams.Add<TargetingHooks>("TargetingHooks",
                                  {QV_HOOK(dropHiddenFloatingLabel), QV_HOOK(playSelectionSound),
                                   QV_HOOK(releaseTargetMarkers), QV_HOOK(requestTargetOptions),
                                   QV_HOOK(restoreOrderRing)});
    }
    {
        // Some member names here turn up in other tables as well: resetToLoginScreen is also in
        // WindowHooks and rebuildStarField also in RenderFrameHooks. They are separate seams, and
        // the table's name in front keeps their keys apart, so filling one does not hide that the
        // other is empty.
        const ServerMessageHooks& hooks = GetServerMessageHooks();
        seams.Add<ServerMessageHooks>("ServerMessageHooks", {QV_HOOK(refreshTargetMarker),
                                                             QV_HOOK(removeTargetMarker),
                                                             QV_HOOK(registerCachedVisage),
                                                             QV_HOOK(createVisageSkin),
                                                             QV_HOOK(readVisageSkinFields),
                                                             QV_HOOK(releaseVisageSkin),
                                                             QV_HOOK(setVisageSkin),
                                                             QV_HOOK(recordTutorialEvent),
                                                             QV_HOOK(showGalaxyOnMap),
                                                             QV_HOOK(rebuildStarField),
                                                             QV_HOOK(playMusicTrack),
                                                             QV_HOOK(playRandomMusic),
                                                             QV_HOOK(selectMusicTrack),
                                                             QV_HOOK(removeAllFloaties),
                                                             QV_HOOK(showChatChannel),
                                                             QV_HOOK(resetToLoginScreen),
                                                             QV_HOOK(addChatLine),
                                                             QV_HOOK(addChannelLine),
                                                             QV_HOOK(addFocusedChannelLine),
                                                             QV_HOOK(isChatIgnored),
                                                             QV_HOOK(flashGameWindow),
                                                             QV_HOOK(playEffectSound),
                                                             QV_HOOK(showFlatMarker),
                                                             QV_HOOK(showFloatingText),
                                                             QV_HOOK(updateOrderFeedback),
                                                             QV_HOOK(itemChanged),
                                                             QV_HOOK(dialogTabCount),
                                                             QV_HOOK(selectDialogTabByCaption),
                                                             QV_HOOK(selectDialogTab),
                                                             QV_HOOK(hasSceneManager),
                                                             QV_HOOK(postProcessorPaused),
                                                             QV_HOOK(addHyperspaceEffect),
                                                             QV_HOOK(addHyperspaceEffectLow),
                                                             QV_HOOK(updateLevelDisplay),
                                                             QV_HOOK(answerMissionHint),
                                                             QV_HOOK(createShipInventoryWindow),
                                                             QV_HOOK(openQuantityEntry),
                                                             QV_HOOK(showDialog)});
    }
    {
        const UniverseHooks& hooks = GetUniverseHooks();
        seams.Add<UniverseHooks>("UniverseHooks",
                                 {QV_HOOK(refreshGalaxyMaps), QV_HOOK(galaxyChanged), QV_HOOK(avoidGalaxy)});
    }
    {
        // The keys leave out the namespace: the type is effects::StarFieldHooks, but the text is
        // "StarFieldHooks". The tables from rendering, particles, selection, chat and qvgui are
        // named in the same way, so two tables of one name in different namespaces would need
        // different texts here.
        const effects::StarFieldHooks& hooks = effects::GetStarFieldHooks();
        seams.Add<effects::StarFieldHooks>("StarFieldHooks", {QV_HOOK(focusPoint)});
    }
    {
        // The one hook that kOpenSeams lists. While it is empty its key is in both sets and the
        // test passes. Once a subsystem fills it, the key stays in all_ but leaves open_, and the
        // test fails until the line is taken out of the list.
        const particles::ParticleHooks& hooks = particles::GetParticleHooks();
        seams.Add<particles::ParticleHooks>("ParticleHooks", {QV_HOOK(visibilityRange)});
    }
    {
        const LoginSceneHooks& hooks = GetLoginSceneHooks();
        seams.Add<LoginSceneHooks>("LoginSceneHooks", {QV_HOOK(sceneManager), QV_HOOK(dressObject)});
    }
    {
        const VisageEffectHooks& hooks = GetVisageEffectHooks();
        seams.Add<VisageEffectHooks>("VisageEffectHooks",
                                     {QV_HOOK(makeShieldNode), QV_HOOK(updateGraphStateRecord),
                                      QV_HOOK(makeExplosionParticleNode), QV_HOOK(makeEnvelopmentNode),
                                      QV_HOOK(buildSunNode), QV_HOOK(makeTractorBeamNode),
                                      QV_HOOK(makeShockwaveNode), QV_HOOK(makeBillboardExplosionNode),
                                      QV_HOOK(attachObjectEffect), QV_HOOK(createEffectFromDeclaration),
                                      QV_HOOK(makeDeclaredEffectNode),
                                      QV_HOOK(emitWarpParticle), QV_HOOK(addThrusterEffectNested),
                                      QV_HOOK(addCausticsAnimator), QV_HOOK(makeBeamNode),
                                      QV_HOOK(makeLightningNode), QV_HOOK(makeLevelUpNode),
                                      QV_HOOK(makeWeaponSafetyNode), QV_HOOK(makeWarpTrailNode),
                                      QV_HOOK(addPlasmaParticles), QV_HOOK(addAdvancedPlasmaParticles),
                                      QV_HOOK(emitPointSprites)});
    }
    {
        const MissionStateHooks& hooks = GetMissionStateHooks();
        seams.Add<MissionStateHooks>("MissionStateHooks", {QV_HOOK(missionState)});
    }
    {
        const GridRepeatHooks& hooks = GetGridRepeatHooks();
        seams.Add<GridRepeatHooks>("GridRepeatHooks",
                                   {QV_HOOK(makeGridRepeatNode), QV_HOOK(makeGridRepeat2Node)});
    }
    {
        const PostProcessorHooks& hooks = GetPostProcessorHooks();
        seams.Add<PostProcessorHooks>("PostProcessorHooks", {QV_HOOK(shipMaterialType)});
    }
    {
        // A different table from PostProcessorHooks just above, despite the similar name. A key
        // has to use the right one: shipMaterialType goes with PostProcessorHooks, sunMaterialType
        // with PostProcessingHooks.
        const rendering::PostProcessingHooks& hooks = rendering::GetPostProcessingHooks();
        seams.Add<rendering::PostProcessingHooks>(
            "PostProcessingHooks", {QV_HOOK(antiAliasing), QV_HOOK(isRayNode), QV_HOOK(setRayBrightPass),
                                    QV_HOOK(isParticleNode), QV_HOOK(sunMaterialType), QV_HOOK(renderOwnPass)});
    }
    {
        const rendering::TextLabelHooks& hooks = rendering::GetTextLabelHooks();
        seams.Add<rendering::TextLabelHooks>("TextLabelHooks", {QV_HOOK(dropFlagImage)});
    }
    {
        const TextureMapHooks& hooks = GetTextureMapHooks();
        seams.Add<TextureMapHooks>("TextureMapHooks", {QV_HOOK(normalMapTexture), QV_HOOK(specularMapTexture)});
    }
    {
        const ShipNameTagHooks& hooks = GetShipNameTagHooks();
        seams.Add<ShipNameTagHooks>("ShipNameTagHooks", {QV_HOOK(showShipNameTag), QV_HOOK(nameTagActionHeld)});
    }
    {
        const qvgui::HudHooks& hooks = qvgui::GetHudHooks();
        seams.Add<qvgui::HudHooks>("HudHooks", {QV_HOOK(openItemContextMenu), QV_HOOK(showItemDragIcon),
                                                QV_HOOK(showItemTooltip), QV_HOOK(hideItemTooltip),
                                                QV_HOOK(findListedItem), QV_HOOK(refreshOpenTargetOptions)});
    }
    {
        // The element factory's rows whose widgets live above the toolkit.
        for (const auto& [row, filled] : qvgui::ElementBuilderRows())
            seams.Add("ElementBuilders." + row, filled);
    }
    {
        // The keys say only whether a hook is set. None of the hooks is called while the tables
        // are read, so listing one such as shutdownAndExit does not set it off.
        const WindowHooks& hooks = GetWindowHooks();
        seams.Add<WindowHooks>("WindowHooks",
                               {QV_HOOK(dialogFactory), QV_HOOK(guiEnvironment), QV_HOOK(videoDriver),
                                QV_HOOK(loadFonts), QV_HOOK(eventTimer), QV_HOOK(inputDevices),
                                QV_HOOK(resetToLoginScreen), QV_HOOK(shutdownAndExit)});
    }
    {
        const OptionsHooks& hooks = GetOptionsHooks();
        seams.Add<OptionsHooks>("OptionsHooks", {QV_HOOK(resetTutorial), QV_HOOK(setDragSelectionMode)});
    }
    {
        const DeviceOptionsHooks& hooks = GetDeviceOptionsHooks();
        seams.Add<DeviceOptionsHooks>("DeviceOptionsHooks",
                                      {QV_HOOK(reloadPostProcessing), QV_HOOK(useOrthographicCamera),
                                       QV_HOOK(hardwareCursorMode), QV_HOOK(setHardwareCursorMode),
                                       QV_HOOK(videoModes), QV_HOOK(deviceSettings), QV_HOOK(placeWindow),
                                       QV_HOOK(startPresentThread), QV_HOOK(registerCustomMaterials)});
    }
    {
        // The members guiEnvironment and dialogFactory are in WindowHooks too. Each table holds
        // its own copy of the hook, so set-up has to fill both, and each is reported by itself.
        const GameViewHooks& hooks = GetGameViewHooks();
        seams.Add<GameViewHooks>("GameViewHooks", {QV_HOOK(device), QV_HOOK(guiEnvironment),
                                                   QV_HOOK(dialogFactory), QV_HOOK(toggleMissions)});
    }
    {
        const rendering::RenderFrameHooks& hooks = rendering::GetRenderFrameHooks();
        seams.Add<rendering::RenderFrameHooks>(
            "RenderFrameHooks",
            {QV_HOOK(updateCameraAspect), QV_HOOK(updateParticleSystems), QV_HOOK(updateEffects),
             QV_HOOK(updateSelectionRectangle), QV_HOOK(layoutFloaties), QV_HOOK(updateTargetInterface),
             QV_HOOK(hasPostProcessor), QV_HOOK(updatePostProcessor), QV_HOOK(lightsPreRender),
             QV_HOOK(lightsPostRender), QV_HOOK(drawScreenOverlayQuads), QV_HOOK(drawCursor),
             QV_HOOK(interfaceExists), QV_HOOK(drawInterfaceStep), QV_HOOK(drawInterface),
             QV_HOOK(hideInterfacePressed), QV_HOOK(scrollLockOn), QV_HOOK(rebuildStarField)});
    }
    {
        const ObjectLoopHooks& hooks = GetObjectLoopHooks();
        seams.Add<ObjectLoopHooks>("ObjectLoopHooks", {QV_HOOK(targetRingsUpdate),
                                                       QV_HOOK(vendibleRebuild)});
    }
    {
        const selection::SelectionHooks& hooks = selection::GetSelectionHooks();
        seams.Add<selection::SelectionHooks>(
            "SelectionHooks",
            {QV_HOOK(mousePosition), QV_HOOK(actionHeld), QV_HOOK(raiseCursorOverride),
             QV_HOOK(lowerCursorOverride), QV_HOOK(placeFlatMarker), QV_HOOK(resetFlatMarkers),
             QV_HOOK(showRisingText), QV_HOOK(showStandingText), QV_HOOK(releaseStandingText)});
    }
    {
        // playSound here and playSound in ChatHooks are two seams, "TutorialHooks.playSound" and
        // "ChatHooks.playSound".
        const TutorialHooks& hooks = GetTutorialHooks();
        seams.Add<TutorialHooks>(
            "TutorialHooks", {QV_HOOK(showHint), QV_HOOK(hideHint), QV_HOOK(missionStatus), QV_HOOK(widget),
                              QV_HOOK(worldToScreen), QV_HOOK(playSound), QV_HOOK(loadImages)});
    }
    {
        const chat::ChatHooks& hooks = chat::GetChatHooks();
        seams.Add<chat::ChatHooks>(
            "ChatHooks", {QV_HOOK(playSound), QV_HOOK(showBlackBoxText), QV_HOOK(saveLagKiller),
                          QV_HOOK(openTextEntry), QV_HOOK(resetVideoDevice), QV_HOOK(reloadAllTextures),
                          QV_HOOK(attachedTextLabels), QV_HOOK(setChatFrameColours), QV_HOOK(centreGalaxyMap),
                          QV_HOOK(selectGalaxyOnMap), QV_HOOK(showItemTooltip), QV_HOOK(shareToChatInput)});
    }
    {
        const qvgui::GalaxyMapHooks& hooks = qvgui::GetGalaxyMapHooks();
        seams.Add<qvgui::GalaxyMapHooks>("GalaxyMapHooks", {QV_HOOK(shareToChat), QV_HOOK(transwarpBeacons),
                                                             QV_HOOK(slaveJumpPicked)});
    }
    // The installed receivers: read by putting back what was there.
    EventLineSink* sink = SetEventLineSink(nullptr);
    // The setter hands back the sink it replaces, so swapping in null and then restoring reads the
    // sink without changing it for good. Between the two calls no sink is installed, so nothing
    // that might write an event line belongs there. If none was installed, this puts null back and
    // the seam counts as open.
    SetEventLineSink(sink);
    seams.Add("EventLineSink", sink != nullptr);
    return seams;
}

#undef QV_HOOK

// Puts each name on an indented line of its own for the failure messages. The line break comes
// before the name, so the list starts below the message text; two names give two lines, and an
// empty set gives an empty string.
std::string Lines(const std::set<std::string>& names)
{
    std::string lines;
    for (const std::string& name : names)
        lines += "\n    " + name;
    return lines;
}

} // namespace

// Compares the hooks found after set-up with kOpenSeams in both directions and sorts the
// differences into three sets: listed but filled, empty but not listed, and listed without any
// such hook. All three must be empty, so the list can neither lag behind the code nor hide a hook
// that went empty.
TEST_F(ClientStartUp, TheSeamsStillOpenAfterTheFullSetUpAreExactlyTheListedOnes)
{
    // Set-up fills the tables, so both steps come before ReadSeams. They are ASSERTs because going
    // on after a failed set-up would report hooks as empty that were merely not reached yet.
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    const Seams seams = ReadSeams();

    // Until the erase below, this set holds every listed name that exists, whether its hook is
    // filled or not; only after it does the set live up to its name.
    std::set<std::string> nowFilled;
    std::set<std::string> unknown;
    for (const std::string& name : kOpenSeams)
        (seams.All().count(name) ? nowFilled : unknown).insert(name);
    // Takes out the names that are still open, as the list says they should be. With
    // visibilityRange empty, the loop puts "ParticleHooks.visibilityRange" into nowFilled and this
    // removes it, which leaves the set empty and the check below content.
    std::erase_if(nowFilled, [&](const std::string& name) { return seams.Open().count(name) != 0; });
    std::set<std::string> newlyOpen;
    // The other direction: open hooks that the list does not mention. This catches a hook that
    // used to be filled and also a new hook that was added to a table without a provider.
    for (const std::string& name : seams.Open())
        if (kOpenSeams.count(name) == 0)
            newlyOpen.insert(name);

    // EXPECT and not ASSERT, so that one run reports all three kinds of difference. A hook that is
    // renamed while listed and still empty shows up twice: the new name as newly open, the old one
    // as unknown.
    EXPECT_TRUE(nowFilled.empty()) << "filled now: take these lines out of kOpenSeams" << Lines(nowFilled);
    EXPECT_TRUE(newlyOpen.empty()) << "empty after set-up, but not listed as open" << Lines(newlyOpen);
    // Catches lines left behind after a hook was removed, as well as misspelt ones. Without this
    // check such a line would stay in the list unnoticed, since it is in neither of the other two
    // sets.
    EXPECT_TRUE(unknown.empty()) << "listed, but no such hook" << Lines(unknown);
}
