// The last order report of each of the player's units, kept for 600 seconds of wall clock and shown as the
// unit's ring look, a rising text and a short destination marker; the hovered unit's order stands over it
// with a long marker. Main thread only.
#pragma once

#include "rendering/selection/target_markers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class SpaceObject;

struct OrderFeedback : std::enable_shared_from_this<OrderFeedback>
{
    int32_t orderType = 1;
    std::optional<OrderTarget> orderTarget;
    std::string orderText;
    int32_t unitId = 0;
    // Wall-clock seconds of the creation or last update.
    int64_t time = 0;
    bool shown = false;
};

struct OrderReport
{
    int32_t orderType = 0;
    std::optional<OrderTarget> orderTarget;
    std::string orderText;
};

extern std::map<int32_t, std::shared_ptr<OrderFeedback>> orderFeedbacks;
extern std::shared_ptr<OrderFeedback> shownFeedback;

inline constexpr int64_t kOrderFeedbackLifeSeconds = 600;

void UpdateOrderFeedback(int32_t unitId, const OrderReport& report);
std::shared_ptr<OrderFeedback> GetOrderFeedback(int32_t unitId);
std::shared_ptr<OrderFeedback> FindOrderFeedback(int32_t unitId);
void ShowOrderFeedback(const std::shared_ptr<OrderFeedback>& record, SelectionRing* ring, SpaceObject* unit,
                       bool quiet);
void ShowOrderFeedbackText(const std::shared_ptr<OrderFeedback>& record, SpaceObject* unit);
void HideOrderFeedbackText(const std::shared_ptr<OrderFeedback>& record, SpaceObject* unit);
void EraseOrderFeedback(int32_t unitId);
void ClearOrderFeedback();
