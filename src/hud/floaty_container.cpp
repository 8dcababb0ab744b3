/*
 * Keeps a map from object id to floaty in step with the game and lays the floaties out along the
 * container's border. The installed hooks bring the game's calls here: updateFloaty adds entries,
 * and the removing functions take them out through Remove. Once a frame layoutFloaties collects
 * the floaties' keys, spreads them and hands them back for placing, and sets the picture interval
 * from the visible count.
 */
#include "hud/floaty_container.h"

#include "core/config.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "hud/hud_dialogs.h"
#include "model/objects/sob_services.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_base.h"
#include "model/objects/space_object.h"
#include "rendering/frame_steps.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <algorithm>
#include <set>
#include <vector>

namespace qvgui
{

namespace
{

IGUIElement* gTestContainer = nullptr;
// The objects whose call waits on the main-thread queue for the player's ship.
std::set<int32_t> gWaiting;
// The pointers hold no reference: the container owns the floaties as its children, so an entry
// must go together with its floaty.
std::map<int32_t, QVGUIFloaty*> gFloaties;
irr::core::recti gContainerRect;
float gPictureInterval = 0.1f;

void Remove(std::map<int32_t, QVGUIFloaty*>::iterator entry)
{
    if (entry->second != nullptr)
        entry->second->remove();
    gFloaties.erase(entry);
}

} // namespace

void SetFloatyContainerForTests(IGUIElement* container)
{
    gTestContainer = container;
}

IGUIElement* getFloatyContainer()
{
    if (gTestContainer != nullptr)
        return gTestContainer;
    return FindHudDialog("floatyContainer", 1);
}

float& FloatyPictureInterval()
{
    return gPictureInterval;
}

const std::map<int32_t, QVGUIFloaty*>& Floaties()
{
    return gFloaties;
}

E_FLOATY_TYPE FloatyKindOf(const SpaceObject& object, bool forSettings)
{
    switch (object.SobType())
    {
    case SOB_SUN:
        return EFT_SUN;
    case SOB_WORMHOLE:
        return EFT_WORMHOLE;
    case SOB_SPACEBASE:
        return EFT_AI_BASE;
    case SOB_USERBASE:
    {
        // A null ship casts to null, so without one no user base counts as the team's.
        const SpaceObject* ship = GetPlayerShip();
        const auto* base = dynamic_cast<const Husk*>(&object);
        const auto* own = dynamic_cast<const Husk*>(ship);
        if (base != nullptr && own != nullptr && base->m_teamId == own->m_teamId)
            return EFT_TEAM_BASE;
        // Without forSettings the base has no kind, so updateFloaty makes it a floaty only when
        // the caller names a kind, such as EFT_TARGET.
        return forSettings ? EFT_WORMHOLE : EFT_NONE;
    }
    default:
        // Ships under another player's possession (slaves and drones) have no possession record in the
        // game model: ships get no floaty of their own kind.
        return EFT_NONE;
    }
}

void updateFloaty(SpaceObject* object, E_FLOATY_TYPE kind)
{
    if (object == nullptr)
        return;
    if (GetPlayerShip() == nullptr)
    {
        // One waiting call per object: the objects ask every frame, and the queue must not grow meanwhile.
        GenericTaskManager* pool = GetGenericTaskManager();
        // The task carries the id because the object may be gone when it runs. The first waiting
        // call's kind is used; later calls for that object are dropped meanwhile.
        if (pool != nullptr && gWaiting.insert(object->m_id).second)
            pool->AddMainThreadTask([id = object->m_id, kind]
                                    {
                                        // Erased before the call below, so that it can queue again
                                        // if there is still no ship.
                                        gWaiting.erase(id);
                                        if (SpaceObject* found = LookUpSob(id))
                                            updateFloaty(found, kind);
                                    });
        return;
    }
    if (const Config* config = GetConfig(); config != nullptr && !config->Settings().showFloatys)
        return;
    if (kind == EFT_NONE)
        kind = FloatyKindOf(*object, false);
    // An existing floaty keeps its kind: a later call with EFT_TARGET changes nothing.
    if (kind == EFT_NONE || gFloaties.count(object->m_id) != 0)
        return;
    // No entry is made without a container: the next call tries again.
    IGUIElement* container = getFloatyContainer();
    QVGUIElement* toolkit = asToolkitElement(container);
    if (toolkit == nullptr)
        return;
    auto* floaty = new QVGUIFloaty(toolkit->getElementEnvironment(), container, *object, kind);
    gFloaties[object->m_id] = floaty;
    // Gives up the creator's reference, leaving the parent container as owner until remove().
    floaty->drop();
}

void shouldShowFloaty(SpaceObject* object)
{
    if (object == nullptr)
        return;
    // Judged from the object, not the floaty's stored kind: a ship whose floaty was made as
    // EFT_TARGET gives EFT_NONE here and loses it.
    const E_FLOATY_TYPE kind = FloatyKindOf(*object, true);
    const Config* config = GetConfig();
    if (kind != EFT_NONE && (config == nullptr || config->GetShowFloaties(kind)))
        return;
    if (const auto entry = gFloaties.find(object->m_id); entry != gFloaties.end())
        Remove(entry);
}

void removeFloaty(int32_t objectId)
{
    if (const auto entry = gFloaties.find(objectId); entry != gFloaties.end())
        Remove(entry);
}

void removeAllFloaties()
{
    // Takes begin() anew each time, as Remove invalidates its iterator.
    while (!gFloaties.empty())
        Remove(gFloaties.begin());
}

FloatyDetail CurrentFloatyDetail()
{
    FloatyDetail detail;
    const int32_t level = rendering::FrameGraphicsLevel();
    detail.graphicsLevel = level < 0 ? 3 : level;
    const float factor = DetailSettings.factors[0];
    // A factor of 0 or more overrides the lag; with a negative one outside login state 3 the
    // detail stays 0.
    if (factor >= 0)
        detail.detail = factor;
    else if (LoginState == 3)
    {
        const int16_t lag = LagKiller.level;
        // Levels 1 to 14 map to fifteenths: level 6 gives 0.4.
        const float share = lag <= 0 ? 0.0f : lag >= 15 ? 1.0f : static_cast<float>(lag) * 0.06666667f;
        detail.detail = share * DetailSettings.weights[0];
    }
    return detail;
}

float FloatyPictureIntervalFor(const FloatyDetail& detail, int32_t visibleFloaties)
{
    float quality = 0.15f;
    if (detail.graphicsLevel <= 0)
        quality = 0.6f;
    else if (detail.graphicsLevel == 1)
        quality = 0.4f;
    else if (detail.graphicsLevel == 2)
        quality = 0.3f;
    // Grows with the count to hold the overall picture rate steady: level 3, detail 0 and 10
    // floaties give 0.2 x 0.15 x 10 = 0.3 seconds each, or one picture per 0.03 seconds together.
    return (detail.detail * 0.8f + 0.2f) * quality * static_cast<float>(visibleFloaties);
}

void layoutFloaties()
{
    if (IGUIElement* container = getFloatyContainer(); container != nullptr)
        if (container->getAbsolutePosition() != gContainerRect)
        {
            for (const auto& [id, floaty] : gFloaties)
                if (floaty != nullptr)
                    floaty->updateScreenMetrics();
            gContainerRect = container->getAbsolutePosition();
        }
    // Kept between frames so that the layout allocates nothing once they have grown.
    static std::vector<QVGUIFloaty*> placed;
    static std::vector<float> keys;
    placed.clear();
    keys.clear();
    int32_t visible = 0;
    for (const auto& [id, floaty] : gFloaties)
    {
        if (floaty == nullptr)
            continue;
        // Counted before updateEdgeKey recomputes visibility, so the interval follows the state
        // left by the previous frame.
        if (floaty->isVisible())
            ++visible;
        const float key = floaty->updateEdgeKey();
        if (key >= 0)
        {
            placed.push_back(floaty);
            keys.push_back(key);
        }
    }
    gPictureInterval = FloatyPictureIntervalFor(CurrentFloatyDetail(), visible);
    // Rewrites the keys in place; each must keep its index, since the cursor below pairs keys with
    // floaties by position.
    if (!placed.empty())
        SpreadFloatyKeys(keys, placed.front()->getEdgeLength());
    // The placed floaties come in the map's order, so one cursor finds each one's key.
    size_t next = 0;
    for (const auto& [id, floaty] : gFloaties)
    {
        if (floaty == nullptr)
            continue;
        const bool isPlaced = next < placed.size() && placed[next] == floaty;
        // Floaties left out of the spreading get key 0, and the cursor advances only on a match.
        floaty->placeOnEdge(isPlaced ? keys[next++] : 0.0f);
    }
}

void InstallFloatyHooks()
{
    SobServices& services = GetSobServices();
    services.updateFloaty = [](SpaceObject& object, bool target)
    { updateFloaty(&object, target ? EFT_TARGET : EFT_NONE); };
    services.objectLeaves.Set("floatingLabel", [](SpaceObject& object) { removeFloaty(object.m_id); });
    GetTargetingHooks().dropHiddenFloatingLabel = [](SpaceObject& previous) { shouldShowFloaty(&previous); };
    GetGameStatusHooks().resetAfterTarget.Set("floatingLabels", &removeAllFloaties);
    rendering::GetRenderFrameHooks().layoutFloaties = &layoutFloaties;
}

} // namespace qvgui
