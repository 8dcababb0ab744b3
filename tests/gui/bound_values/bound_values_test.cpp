/*
 * Checks that the interface's bound values are registered under the right owner and name, with the
 * right signal type, and that emitting a value reaches a listener connected through the registry.
 * A fake registry stores what the registration functions hand it, in call order. The first test
 * compares that list with a table of expected rows, and the second connects to signals found by
 * name and emits the global ones. The signals are globals shared by both tests, while registries
 * and listeners are local to each.
 */
#include "gui/bound_values/bound_values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// The signal types the table tells apart. No expected row uses Other, so a signal of an unlisted
// type fails the comparison.
enum class Kind
{
    None,
    Text,
    Flag,
    Rect,
    Other
};

// The registry receives base pointers, so the concrete signal type has to be recovered by
// dynamic_cast. A null pointer fails each cast and also ends as Other.
Kind KindOf(sigslot::_signal_base* signal)
{
    if (dynamic_cast<bound::NoneValue*>(signal))
        return Kind::None;
    if (dynamic_cast<bound::TextValue*>(signal))
        return Kind::Text;
    if (dynamic_cast<bound::FlagValue*>(signal))
        return Kind::Flag;
    if (dynamic_cast<bound::RectValue*>(signal))
        return Kind::Rect;
    return Kind::Other;
}

// One expected registration: the two halves of the signal key and the type of the signal behind
// it.
struct Expected
{
    std::string owner;
    std::string value;
    Kind kind;
};

// Records what a binding registry is handed.
class FakeRegistry : public bound::ISignalRegistry
{
public:
    struct Entry
    {
        std::string owner;
        std::string value;
        // Points at a signal owned elsewhere; the fake neither copies nor deletes it.
        sigslot::_signal_base* signal;
    };

    // Accepts whatever it is given, duplicates included, so a value registered twice shows up as
    // an extra entry instead of being merged or refused.
    bool AddSignal(const bound::SignalKey& key, sigslot::_signal_base* signal) override
    {
        entries.push_back({key.first, key.second, signal});
        return true;
    }

    std::vector<Entry> entries;
};

// The order matters: row i is compared with the i-th registration. A value added in the middle of
// RegisterGameValues needs its row at the same place here, and the literal 47 in the first test
// must grow with it.
const std::vector<Expected> kRegisteredBySetUp = {
    {"ConnectManager", "station_dialog_visible", Kind::Flag},
    {bound::kGameManager, "warpactiveenable", Kind::None},
    {bound::kGameManager, "warpactivedisable", Kind::None},
    {bound::kGameManager, "dockactiveenable", Kind::None},
    {bound::kGameManager, "dockactivedisable", Kind::None},
    {bound::kGameManager, "docktooltip", Kind::Text},
    {"LagKillerIndicator", "lagkillerindicatorbg", Kind::Text},
    {"LagKillerIndicator", "lagkillerindicatortxt", Kind::Text},
    {"LagKillerIndicator", "lagkillerindicatortooltiptxt", Kind::Text},
    {"LagKillerIndicator", "string_lagkillerlevels", Kind::Text},
    {"bgloadindicator", "bgloadindicatorimg", Kind::Text},
    {"bgloadindicator", "bgloadindicatorimgtt", Kind::Text},
    {"bgloadindicator", "bgloadindicatorimgf", Kind::Text},
    {"bgloadindicator", "bgloadindicatorimgfrect", Kind::Rect},
    {bound::kGameManager, "windowrestorebutton_visible", Kind::Flag},
    {bound::kGameManager, "new_frame", Kind::None},
    {bound::kGameManager, "galaxy_changed", Kind::None},
    {bound::kGameManager, "player_shields", Kind::Text},
    {bound::kGameManager, "player_shield_tooltip", Kind::Text},
    {bound::kGameManager, "player_visibility", Kind::Text},
    {bound::kGameManager, "player_visibility_progress", Kind::Text},
    {bound::kGameManager, "player_visibility_tooltip", Kind::Text},
    {bound::kGameManager, "player_energy", Kind::Text},
    {bound::kGameManager, "player_energy_tooltip", Kind::Text},
    {bound::kGameManager, "player_energy_fuel", Kind::Text},
    {bound::kGameManager, "player_hull_usage", Kind::Text},
    {bound::kGameManager, "player_cargo_usage", Kind::Text},
    {bound::kGameManager, "xp_bar_value", Kind::Text},
    {bound::kGameManager, "xp_bar_text", Kind::Text},
    {bound::kGameManager, "xp_bar_tooltip", Kind::Text},
    {bound::kGameManager, "fpstatus_text_prism", Kind::Text},
    {bound::kGameManager, "fpstatus_text_fps", Kind::Text},
    {bound::kGameManager, "fpstatus_text_lfps", Kind::Text},
    {bound::kGameManager, "fpstatus_text_delay", Kind::Text},
    {bound::kGameManager, "fpstatus_text_band", Kind::Text},
    {bound::kGameManager, "player_shields_text", Kind::Text},
    {bound::kGameManager, "player_energy_text", Kind::Text},
    {bound::kGameManager, "player_credits_text", Kind::Text},
    {bound::kGameManager, "player_credits_tooltip", Kind::Text},
    {bound::kGameManager, "player_damage_text", Kind::Text},
    {bound::kGameManager, "player_damage_tooltip", Kind::Text},
    {bound::kGameManager, "player_speed_text", Kind::Text},
    {bound::kGameManager, "player_hull_space_text", Kind::Text},
    {bound::kGameManager, "player_hull_space_tooltip", Kind::Text},
    {bound::kGameManager, "player_cargo_space_text", Kind::Text},
    {bound::kGameManager, "player_cargo_space_tooltip", Kind::Text},
};

// sigslot connects to members of classes derived from has_slots, whose destructor disconnects
// them. That matters here because the signals are globals and outlive the local listener.
class Listener : public sigslot::has_slots<>
{
public:
    // Keeps a copy, since the reference may be to a temporary that ends with the emit call.
    void OnText(const irr::core::stringw& text) { texts.push_back(text); }
    void OnTick() { ++ticks; }
    std::vector<irr::core::stringw> texts;
    int ticks = 0;
};

TEST(BoundValues, GameSetUpAndAutopilotRegisterTheirValuesByName)
{
    FakeRegistry registry;
    bound::RegisterGameValues(registry);
    // Stops the test on a different count, because the loop below indexes both lists by the
    // table's size.
    ASSERT_EQ(registry.entries.size(), kRegisteredBySetUp.size());
    for (size_t i = 0; i < kRegisteredBySetUp.size(); ++i)
    {
        // Rows are counted from 1 in the failure message, so index 0 is reported as "row 1".
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(registry.entries[i].owner, kRegisteredBySetUp[i].owner);
        EXPECT_EQ(registry.entries[i].value, kRegisteredBySetUp[i].value);
        EXPECT_EQ(KindOf(registry.entries[i].signal), kRegisteredBySetUp[i].kind);
    }

    // Goes into the same registry, so its single value follows the 46 rows of the table and makes
    // 47 entries.
    bound::RegisterAutopilotStatusText(registry);
    ASSERT_EQ(registry.entries.size(), 47u);
    EXPECT_EQ(registry.entries.back().owner, "Autopilot");
    EXPECT_EQ(registry.entries.back().value, "ap_status_text");
    // Compares addresses: the name must lead to this very signal object, not just to one of the
    // same type.
    EXPECT_EQ(registry.entries.back().signal, &bound::ApStatusText);

    // 47 distinct signals, none of them the two that code connects to directly.
    std::set<sigslot::_signal_base*> signals;
    // The set merges equal pointers, so two names registered for one signal would leave fewer than
    // 47.
    for (const FakeRegistry::Entry& entry : registry.entries)
        signals.insert(entry.signal);
    EXPECT_EQ(signals.size(), 47u);
    EXPECT_EQ(signals.count(&ItemChangedSignal), 0u);
    EXPECT_EQ(signals.count(&QuickKeyChangedSignal), 0u);
}

// Finds signals by their registered names but emits through the global objects, so it passes only
// if the registry was given the addresses of those same objects.
TEST(BoundValues, AValueReachesWhatWasConnectedToItsRegisteredSignal)
{
    // Before anything is connected, emitting reaches nobody.
    bound::NewFrame.emit();

    FakeRegistry registry;
    bound::RegisterGameValues(registry);
    Listener listener;
    for (const FakeRegistry::Entry& entry : registry.entries)
    {
        // The cast to a reference throws std::bad_cast on a wrong signal type, so a mismatch fails
        // the test instead of going unnoticed.
        if (entry.owner == bound::kGameManager && entry.value == "player_shields")
            dynamic_cast<bound::TextValue&>(*entry.signal).connect(&listener, &Listener::OnText);
        if (entry.owner == bound::kGameManager && entry.value == "galaxy_changed")
            dynamic_cast<bound::NoneValue&>(*entry.signal).connect(&listener, &Listener::OnTick);
    }
    bound::PlayerShields.emit(L"1200 / 1500");
    bound::GalaxyChanged.emit();
    // new_frame is registered too but was not connected, so this emit must leave the listener
    // alone: ticks stays at 1, from galaxy_changed.
    bound::NewFrame.emit();
    // If the name was not found, nothing was connected and texts is empty; the assertion stops the
    // test before element 0 is read.
    ASSERT_EQ(listener.texts.size(), 1u);
    EXPECT_EQ(listener.texts[0], irr::core::stringw(L"1200 / 1500"));
    EXPECT_EQ(listener.ticks, 1);
}

} // namespace
