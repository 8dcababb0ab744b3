/*
 * Keeps a list of gameplay tips and, apart from it, one current tip with the time it was last set.
 * The built-in texts go into the list through AddGameplayTip in three categories, 0 to 2, each
 * with a weight. SetCurrentTip stamps its text with the wall clock; UpdateCurrentTip, run every
 * frame, compares that stamp with the clock and empties the tip once it is too old. A current tip
 * need not come from the list.
 */
#include "hud/gameplay_tips.h"

#include <ctime>

namespace qvgui
{

namespace
{

constexpr int64_t kTipSeconds = 10;

std::vector<GameplayTip> gTips;
std::string gCurrentTip;
int64_t gTipChanged = 0;
int64_t (*gWallClock)() = nullptr;

int64_t WallSeconds()
{
    return gWallClock != nullptr ? gWallClock() : static_cast<int64_t>(std::time(nullptr));
}

} // namespace

void AddGameplayTip(int16_t category, int32_t weight, const std::string& text)
{
    // The braces follow the member order of GameplayTip, text first, not the parameter order of
    // this function.
    gTips.push_back({text, category, weight});
}

void FillGameplayTips()
{
    // The test is on the list itself, so a tip added before this call keeps the whole set out, and
    // after ClearGameplayTips the set can be filled in again.
    if (!gTips.empty())
        return;
    const char* const beginner[] = {
        "Your ship is always in the middle of the screen.",
        "Right-click on the screen to move somewhere on autopilot.",
        "The Quorvane website contains extensive help.",
        "You can dock at Space Stations by pressing 'R'.",
        "Space Stations let you trade for goods, and also upgrade your ship.",
        "Target objects by left-clicking on them.",
        "Move towards a selected target with your autopilot by hitting 'V'",
        "You must target your enemy before shooting them.",
        "Make money by buying Commodities for cheap and selling them for more somewhere else.",
        "Try to stay in protected galaxies when you're starting out -- you can see this under 'Galaxy' on the left.",
        "To jump to a new galaxy, move to a wormhole and hit 'F'.",
    };
    for (const char* tip : beginner)
        AddGameplayTip(0, 1, tip);
    const std::pair<const char*, int32_t> fighting[] = {
        {"Make sure you use an escape pod! This will pop out when your ship dies.", 3},
        {"If the Galaxy section says 'Protected', police will break up fights.", 1},
        {"When you target someone, you can see what level they are.", 1},
        {"The purple bar is your energy, and the blue bar is your shields.", 1},
        {"When you have an escape pod, make sure you save enough money to buy a new ship!", 2},
        {"When you kill someone with a bounty, you get that money.", 1},
        {"After you kill a ship, often the items it was carrying will pop out as debris.", 1},
        {"You can pick up debris using a scoop: hit the 'C' key.", 1},
        {"Kill other ships to go up levels: try to find weak targets.", 1},
        {"The tech level ship you buy is limited to your level.", 1},
        {"The tech level of items you want is limited by your ship's level.", 1},
        {"Pay attention to what's equipped in your ship item list.", 1},
    };
    for (const auto& [tip, weight] : fighting)
        AddGameplayTip(1, weight, tip);
    const char* const advanced[] = {
        "If the Galaxy section says 'Owned', you can't place a base there without angering someone.",
        "Buy a ship scanner to see what someone is carrying onboard.",
        "Solar panels recharge your energy near suns.",
        "Teams can set tithes to take a percentage of profits from low-ranked team members.",
        "Teams can set bounties.",
        "Scan a planet for resources with a Planetscanner.",
        "You can mine a planet's resources by constructing an attached base on it.",
        "Drones are very powerful in combat, but hard to use effectively.",
        "Prices of goods change over time through supply and demand.",
        "Some items must be used, not equipped.",
        "Workers require money. If they don't get paid, they become peasants.",
    };
    for (const char* tip : advanced)
        AddGameplayTip(2, 1, tip);
}

// Refers to the live list: adding a tip may move the elements, so keep no iterator or element
// reference across AddGameplayTip or ClearGameplayTips.
const std::vector<GameplayTip>& GameplayTips()
{
    return gTips;
}

const std::string& CurrentTip()
{
    return gCurrentTip;
}

// Setting the same text again restarts its time.
void SetCurrentTip(const std::string& tip)
{
    gCurrentTip = tip;
    gTipChanged = WallSeconds();
}

void UpdateCurrentTip()
{
    // With no tip showing, the frame step ends here without reading the clock.
    if (gCurrentTip.empty())
        return;
    const int64_t now = WallSeconds();
    // Strictly more than the limit: a tip set at second 100 still stands at 110 and goes at 111.
    if (now - gTipChanged > kTipSeconds)
    {
        gCurrentTip.clear();
        gTipChanged = now;
    }
}

void SetTipWallClock(int64_t (*clock)())
{
    gWallClock = clock;
}

// The clock given to SetTipWallClock stays in place; only the tips and the stamp are reset.
void ClearGameplayTips()
{
    gTips.clear();
    gCurrentTip.clear();
    gTipChanged = 0;
}

} // namespace qvgui
