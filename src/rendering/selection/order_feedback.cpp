/*
 * Keeps one order record per unit id and turns it into what the player sees. A report enters
 * through UpdateOrderFeedback, which refreshes the record and hands it to ShowOrderFeedback for
 * the ring look, the rising text and the short marker. The standing text runs apart from that:
 * ShowOrderFeedbackText and HideOrderFeedbackText flip the record's shown flag, and shownFeedback
 * remembers the last record so that showing another hides it first. Expiry happens on lookup, not
 * on a timer.
 */
#include "rendering/selection/order_feedback.h"

#include "game/game_status.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/selection/selection_hooks.h"
#include "services/calendar_clock.h"

std::map<int32_t, std::shared_ptr<OrderFeedback>> orderFeedbacks;
std::shared_ptr<OrderFeedback> shownFeedback;

namespace
{
constexpr int32_t kGuardInPlace = 8;
constexpr int32_t kRisingMarkerMs = 2000;
constexpr int32_t kStandingMarkerMs = 60000;

// The destination marker's colour by order type; the standing text's marker has no white for types outside
// the table.
uint32_t MarkerColour(int32_t orderType, bool standing)
{
    switch (orderType)
    {
    case 2:
        return 0xFFFF0000;
    case 3:
    case 4:
    case 9:
        return 0xFF00FF00;
    case 1:
    case 5:
    case 6:
    case 7:
    case 10:
        return 0xFFFFFFFF;
    default:
        // Types such as 0 or 11 end here. Type 8 does too, but its colour goes unused because
        // PlaceDestinationMarker returns first for it.
        return standing ? 0x00000000 : 0xFFFFFFFF;
    }
}

SpaceObject* Find(const SobMap& map, int32_t id)
{
    const auto found = map.find(id);
    return found != map.end() ? found->second : nullptr;
}

int32_t TextHeight(const SpaceObject& unit, float extra)
{
    float x = 0, y = 0;
    unit.BillboardOffset(x, y);
    return static_cast<int32_t>(y + extra);
}

void PlaceDestinationMarker(const OrderFeedback& record, uint32_t colour, int32_t durationMs)
{
    if (record.orderType == kGuardInPlace || !record.orderTarget)
        return;
    const OrderTarget& target = *record.orderTarget;
    selection::FlatMarkerPlacement placement;
    const SpaceObject* object = target.objectId != 0 ? Find(sobs, target.objectId) : nullptr;
    // A registered target object wins and the marker is bound to it. An id that is no longer
    // registered falls back to the coordinates, and with both at 0 no marker is placed, so the
    // point (0, 0) counts as no point.
    if (object != nullptr)
    {
        placement.x = static_cast<float>(object->m_ix);
        placement.y = static_cast<float>(object->m_iy);
        placement.z = static_cast<float>(object->m_z);
        placement.boundObjectId = object->m_id;
    }
    else if (target.x != 0 || target.y != 0)
    {
        placement.x = static_cast<float>(target.x);
        placement.y = static_cast<float>(target.y);
    }
    else
        return;
    placement.colour = colour;
    placement.durationMs = durationMs;
    placement.tag = record.unitId;
    if (selection::GetSelectionHooks().placeFlatMarker != nullptr)
        selection::GetSelectionHooks().placeFlatMarker(placement);
}

} // namespace

std::shared_ptr<OrderFeedback> FindOrderFeedback(int32_t unitId)
{
    const auto found = orderFeedbacks.find(unitId);
    if (found == orderFeedbacks.end())
        return nullptr;
    // A record stamped 1000 is still returned at 1600 and erased at 1601. Erasing drops just the
    // map's reference: a holder such as shownFeedback keeps its record alive.
    if (found->second->time < CalendarSeconds() - kOrderFeedbackLifeSeconds)
    {
        orderFeedbacks.erase(found);
        return nullptr;
    }
    return found->second;
}

// Does not return null: a missing or expired record is replaced by one with order type 1 and no
// text, which gives the plain selection ring. Finding a live record does not renew its time.
std::shared_ptr<OrderFeedback> GetOrderFeedback(int32_t unitId)
{
    if (std::shared_ptr<OrderFeedback> record = FindOrderFeedback(unitId))
        return record;
    auto record = std::make_shared<OrderFeedback>();
    record->time = CalendarSeconds();
    record->unitId = unitId;
    orderFeedbacks[unitId] = record;
    return record;
}

void EraseOrderFeedback(int32_t unitId)
{
    orderFeedbacks.erase(unitId);
}

void ClearOrderFeedback()
{
    orderFeedbacks.clear();
}

void UpdateOrderFeedback(int32_t unitId, const OrderReport& report)
{
    const std::shared_ptr<OrderFeedback> record = GetOrderFeedback(unitId);
    record->orderType = report.orderType;
    record->orderTarget = report.orderTarget;
    // The old standing text comes down before orderText changes. Hiding also clears the shown
    // flag, without which ShowOrderFeedbackText would return early and leave the old words up.
    if (report.orderText != record->orderText)
        HideOrderFeedbackText(record, nullptr);
    record->orderText = report.orderText;
    record->time = CalendarSeconds();
    ShowOrderFeedback(record, nullptr, nullptr, false);
}

void ShowOrderFeedback(const std::shared_ptr<OrderFeedback>& record, SelectionRing* ring, SpaceObject* unit,
                       bool quiet)
{
    if (record == nullptr)
        return;
    if (ring == nullptr)
        ring = FindTargetMarker(record->unitId);
    if (unit == nullptr)
        unit = Find(targetableSobs, record->unitId);
    // The ring takes its new look even when the call is quiet or the unit is not targetable.
    if (ring != nullptr)
    {
        if (unit != nullptr && GetSobServices().updateFloaty != nullptr)
            GetSobServices().updateFloaty(*unit, false);
        LoadRtsRingTextures(ring, record->orderType, record->orderTarget, unit);
    }
    if (quiet || unit == nullptr || record->orderText.empty())
        return;
    if (selection::GetSelectionHooks().showRisingText != nullptr)
        selection::GetSelectionHooks().showRisingText(*unit, record->orderText, TextHeight(*unit, 0.f));
    PlaceDestinationMarker(*record, MarkerColour(record->orderType, false), kRisingMarkerMs);
}

void ShowOrderFeedbackText(const std::shared_ptr<OrderFeedback>& record, SpaceObject* unit)
{
    if (record == nullptr)
        return;
    if (shownFeedback != nullptr && shownFeedback != record)
    {
        const std::shared_ptr<OrderFeedback> previous = shownFeedback;
        HideOrderFeedbackText(previous, nullptr);
    }
    shownFeedback = record;
    if (record->shown)
        return;
    if (unit == nullptr)
        unit = Find(sobs, record->unitId);
    if (unit == nullptr)
        return;
    // Set before the text is tried, so the repeated calls while hovering do not ask again until
    // HideOrderFeedbackText clears it. A kNotShown answer also skips the marker, while kNoText or
    // an empty hook still gets one.
    record->shown = true;
    if (selection::GetSelectionHooks().showStandingText != nullptr &&
        selection::GetSelectionHooks().showStandingText(*unit, record->orderText, TextHeight(*unit, 20.f)) ==
            selection::TextResult::kNotShown)
        return;
    PlaceDestinationMarker(*record, MarkerColour(record->orderType, true), kStandingMarkerMs);
}

void HideOrderFeedbackText(const std::shared_ptr<OrderFeedback>& record, SpaceObject* unit)
{
    if (record == nullptr || !record->shown)
        return;
    if (unit == nullptr)
        unit = Find(sobs, record->unitId);
    if (unit == nullptr)
        return;
    record->shown = false;
    const selection::SelectionHooks& hooks = selection::GetSelectionHooks();
    if (hooks.releaseStandingText != nullptr)
        hooks.releaseStandingText(*unit);
    // The markers carry the unit id as their tag, so the short marker of ShowOrderFeedback is
    // addressed here as well as the long one.
    if (hooks.resetFlatMarkers != nullptr)
        hooks.resetFlatMarkers(record->unitId);
}
