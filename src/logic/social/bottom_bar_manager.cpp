/*
 * Packs the bottom bar's visible buttons from right to left, gives the chat tab row its limit to
 * the left of them, and switches the galaxy plate on and off. A changed bar rectangle or a
 * right-click on the plate sets dirty_, the frame handler then runs Layout, and only a completed
 * layout clears it. PackBottomBar does the arithmetic alone, without touching the host.
 */
#include "logic/social/bottom_bar_manager.h"

#include "gui/toolkit/profiled_step.h"

#include <algorithm>
#include <numeric>

namespace
{

#define BOTTOM_BAR_SLOTS(SLOT)                                                                               \
    SLOT(BottomBarManagerNewFrame, &BottomBarManager::BottomBarManagerNewFrame)                              \
    SLOT(BottomBarManagerGalaxyPlateRightClicked, &BottomBarManager::BottomBarManagerGalaxyPlateRightClicked)
QVGUI_SLOT_TABLE(kBottomBarSlots, BOTTOM_BAR_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kBottomBarValues[] = {
    {"show_galaxy_plate", Event},
    {"hide_galaxy_plate", Event},
};

constexpr qvgui::WindowDeclaration kBottomBarWindow{managers::BottomBarManager::kName, kBottomBarSlots,
                                                    kBottomBarValues};

// The element types that take part: the engine's button, "customButton", "actionbutton", "galaxyplate".
bool Packed(const SocialHost::BarChild& child)
{
    return child.visible && (child.type == 0 || child.type == 100 || child.type == 133 || child.type == 135);
}

constexpr int32_t kInset = 4;
constexpr int32_t kGap = 4;
constexpr int32_t kGroupGap = 8;
constexpr int32_t kTop = 3;

} // namespace

std::vector<BarPlacement> PackBottomBar(int32_t barWidth, const std::vector<SocialHost::BarChild>& children)
{
    // Positions in children are sorted rather than the children themselves, because the host
    // places a child by its original index.
    std::vector<size_t> order;
    for (size_t i = 0; i < children.size(); ++i)
        if (Packed(children[i]))
            order.push_back(i);
    // Highest tab order first; equal ones keep their child order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return children[a].tabOrder > children[b].tabOrder; });
    std::vector<BarPlacement> placements;
    if (order.empty())
        return placements;
    int32_t right = barWidth - kInset;
    // Starting with the first child's id keeps a group gap from being added at the right edge.
    int32_t group = children[order.front()].id;
    for (const size_t index : order)
    {
        const SocialHost::BarChild& child = children[index];
        // Only neighbours in the sorted order are compared, so an id that returns after another
        // one opens a new group.
        if (child.id != group)
        {
            right -= kGroupGap;
            group = child.id;
        }
        // In a bar 200 wide, a first child of width 50 spans 146 to 196. A second of width 30
        // spans 112 to 142 with the same id, or 104 to 134 with another.
        const irr::core::recti rect(right - child.width, kTop, right, kTop + child.height);
        placements.push_back({index, rect});
        right = rect.UpperLeftCorner.X - kGap;
    }
    return placements;
}

const qvgui::WindowDeclaration& BottomBarManager::Window()
{
    return kBottomBarWindow;
}

BottomBarManager::BottomBarManager(qvgui::BindingRegistry& registry, SocialHost& host)
    : registry_(registry), host_(host), kit_(registry, kBottomBarWindow, this)
{
    registry_.ConnectByName({"GameManager", "new_frame"}, {kName, "BottomBarManagerNewFrame"}, true);
}

BottomBarManager::~BottomBarManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void BottomBarManager::OnLogicEvent(int32_t event)
{
    if (event == kLogicEventGuiCreated)
        host_.FindBottomBar(false);
}

void BottomBarManager::OnHello()
{
    host_.FindBottomBar(true);
    Layout();
}

void BottomBarManager::BottomBarManagerNewFrame()
{
    const qvgui::ProfiledStep step("(OnBeginRender)->0.1->1");
    const std::optional<irr::core::recti> bar = host_.BottomBarRect();
    if (!bar)
        return;
    // The whole rectangle is compared, so a moved bar is laid out again as well as a resized one.
    if (*bar != lastRect_)
        dirty_ = true;
    if (dirty_)
        Layout();
}

void BottomBarManager::BottomBarManagerGalaxyPlateRightClicked()
{
    // Only the state flips here; the show or hide event goes out with the next layout.
    dirty_ = true;
    plateShown_ = !plateShown_;
}

void BottomBarManager::Layout()
{
    // Sent before the children are read, since only visible ones are packed.
    kit_.EmitEvent(plateShown_ ? "show_galaxy_plate" : "hide_galaxy_plate");
    const std::optional<irr::core::recti> bar = host_.BottomBarRect();
    if (!bar)
        return;
    const std::vector<BarPlacement> placements = PackBottomBar(bar->getWidth(), host_.BottomBarChildren());
    // Without anything to pack the layout is tried again next frame.
    if (placements.empty())
        return;
    for (const BarPlacement& placement : placements)
        host_.PlaceBottomBarChild(placement.index, placement.rect);
    // The last placement is the leftmost: if it starts at 104, the tab row gets 96. This relies on
    // the check for an empty result above.
    host_.SetChatTabRow(placements.back().rect.UpperLeftCorner.X - kGroupGap, bar->LowerRightCorner.Y);
    // The rectangle is recorded only once everything is placed, so an attempt that stopped early
    // still counts as a change next frame.
    lastRect_ = *bar;
    dirty_ = false;
}
