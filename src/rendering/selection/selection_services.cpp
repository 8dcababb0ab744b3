/*
 * Connects the selection code to the object loop, the renderer, the object services, the
 * autopilot, the targeting and the game status by storing callbacks in their hook tables.
 * Installing draws and selects nothing; the work happens when those subsystems call back.
 */
#include "rendering/selection/selection_hooks.h"

#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/object_loop.h"
#include "game/targeting.h"
#include "model/objects/sob_services.h"
#include "rendering/object_billboards.h"
#include "rendering/rendering_manager.h"
#include "rendering/selection/drag_selection.h"
#include "rendering/selection/order_feedback.h"
#include "rendering/selection/picking.h"
#include "rendering/selection/target_markers.h"

namespace selection
{

void InstallSelectionServices()
{
    GetObjectLoopHooks().targetRingsUpdate = &TargetRingsUpdate;
    rendering::GetRenderFrameHooks().updateSelectionRectangle = &mouse_selection::UpdateSelectionRectangle;
    GetSobServices().hiddenStateChanged = [](SpaceObject& object, int32_t state)
    {
        // The target is looked up at the time of the call, not when the hook is installed.
        rendering::GraphFollowsHiddenState(object, state, GetTargetSob());
        TargetMarkersFollowHiddenState(object, state);
    };
    GetAutopilotHooks().orderSelectedUnits = [](const SpaceObject& object)
    { return RtsOrderOnObject(&object); };

    TargetingHooks& targeting = GetTargetingHooks();
    targeting.releaseTargetMarkers = []
    {
        // Release itself sets insideMarker and outsideMarker to null, so no dangling pointer stays
        // behind here.
        if (insideMarker != nullptr)
            insideMarker->Release();
        if (outsideMarker != nullptr)
            outsideMarker->Release();
    };
    targeting.restoreOrderRing = [](SpaceObject& previous)
    {
        // GetOrderFeedback supplies a default record if the unit has none, so the record can be
        // read unchecked. A unit without a ring gives a null ring, which LoadRtsRingTextures
        // ignores.
        const std::shared_ptr<OrderFeedback> record = GetOrderFeedback(previous.m_id);
        LoadRtsRingTextures(FindTargetMarker(previous.m_id), record->orderType, record->orderTarget,
                            &previous);
    };

    GameStatusHooks& status = GetGameStatusHooks();
    status.eraseOrderFeedback = &EraseOrderFeedback;
    status.clearOrderFeedback = &ClearOrderFeedback;
    status.resetAfterAutopilot.Set("selectionRings", &EraseAllSelectionRings);
}

} // namespace selection
