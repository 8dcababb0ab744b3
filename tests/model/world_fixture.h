// The neighbours of hulls for tests: the player's ship and docked base, the targetable objects, and doubles
// of the windows and scene nodes the hulls drive, recording what they were asked.
#pragma once

#include "services/game_values.h"
#include "model/hull_fixture.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A buff node double: the masks it shows and the icons it was given.
struct FakeBuffNode : BuffIcons
{
    // All bits set, so that a fresh node does not match ordinary masks such as (0, 0) and the
    // first comparison reports a difference.
    uint64_t masks[2] = {~0ull, ~0ull};
    int32_t clears = 0;
    std::vector<std::string> icons;
    bool visible = false;
    // Stays at -1 until SetFade is called, which lets a test tell a fade of 0 from no call.
    float fade = -1.0f;

    bool ShowsMasks(uint64_t first, uint64_t second) const override
    {
        return masks[0] == first && masks[1] == second;
    }
    void SetMasks(uint64_t first, uint64_t second) override
    {
        masks[0] = first;
        masks[1] = second;
    }
    void ClearIcons() override
    {
        // Counts the rebuilds, which the icon list cannot show because it is emptied each time.
        ++clears;
        icons.clear();
    }
    void AddIcon(const std::string& texture, uint32_t, float, float, float) override
    {
        // Keeps the texture alone, in call order and with duplicates; the number and the three
        // floats are dropped.
        icons.push_back(texture);
    }
    void SetVisible(bool shown) override { visible = shown; }
    void SetFade(float value) override { fade = value; }
};

// The arguments of one directionalIndicator call, without the object that the indicator belongs
// to.
struct IndicatorCall
{
    const SpaceObject* target = nullptr;
    int32_t mode = 0;
    bool shown = false;
    bool make = false;
};

// A marker reads as shown until showMissionMarker hides it. guardsIntact is the answer that call
// gives, so a test can set it to false to play the other outcome.
struct MarkerDouble
{
    std::string texture;
    bool shown = true;
    bool guardsIntact = true;
};

// The state behind the service doubles, static so that the lambdas in SobServices reach it without
// captures. Tests fill in what the hulls should find and read back what was recorded. Objects are
// borrowed: the members hold plain pointers, and nothing here deletes what they point to.
struct FakeWorld
{
    static inline SpaceObject* playerShip = nullptr;
    static inline SpaceObject* dockedBase = nullptr;
    static inline SobMap registry;
    static inline SobMap targetables;
    static inline double level = 1.0;
    static inline bool friendly = true;
    static inline std::vector<int32_t> smallTargets;
    static inline std::vector<int32_t> squadTargets;
    static inline std::vector<int32_t> removedTargets;
    // Empty until playerDockState is called; afterwards the wormhole and dock arguments of the
    // latest call, in that order.
    static inline std::optional<std::pair<bool, bool>> dockState;
    static inline std::string dockTooltip;
    static inline std::optional<IndicatorCall> indicator;
    static inline std::vector<int32_t> flagsAttached;
    static inline std::vector<int32_t> flagsRemoved;
    // A std::map keeps its elements in place, so a node pointer handed out stays valid while other
    // nodes are added or erased, until its own entry goes.
    static inline std::map<int32_t, FakeBuffNode> buffNodes; // by graph
    static inline int32_t madeBuffNodes = 0;
    static inline std::map<int32_t, MarkerDouble> markers; // by handle
    static inline int32_t nextMarker = 1;

    // Static members outlive a test, so all of them return to their starting values before the
    // services are replaced.
    static void Install()
    {
        playerShip = dockedBase = nullptr;
        registry.clear();
        targetables.clear();
        level = 1.0;
        friendly = true;
        smallTargets.clear();
        squadTargets.clear();
        removedTargets.clear();
        dockState.reset();
        dockTooltip.clear();
        indicator.reset();
        flagsAttached.clear();
        flagsRemoved.clear();
        buffNodes.clear();
        madeBuffNodes = 0;
        markers.clear();
        nextMarker = 1;

        SobServices& services = GetSobServices();
        services.playerShip = [] { return playerShip; };
        services.dockedBase = [] { return dockedBase; };
        services.hasDockedBase = [] { return dockedBase != nullptr; };
        services.findSob = [](int32_t id)
        {
            auto found = registry.find(id);
            return found != registry.end() ? found->second : nullptr;
        };
        services.targetableIndex = [] { return static_cast<const SobMap*>(&targetables); };
        services.characterLevel = [] { return level; };
        services.isFriendlyToPlayer = [](const SpaceObject&) { return friendly; };
        // A null target is an accepted call and is recorded as id 0. The squad variant takes a
        // reference and needs no such case.
        services.addSmallTarget = [](SpaceObject* object)
        { smallTargets.push_back(object ? object->m_id : 0); };
        services.addSquadSmallTarget = [](SpaceObject& object) { squadTargets.push_back(object.m_id); };
        services.removeSmallTarget = [](SpaceObject& object) { removedTargets.push_back(object.m_id); };
        services.playerDockState = [](bool wormhole, bool dock, const std::string& tooltip)
        {
            dockState = {wormhole, dock};
            dockTooltip = tooltip;
        };
        services.directionalIndicator = [](SpaceObject&, const SpaceObject* target, int32_t mode, bool shown,
                                           bool make) {
            indicator = IndicatorCall{target, mode, shown, make};
        };
        services.attachTeamFlag = [](SpaceObject& husk) { flagsAttached.push_back(husk.m_id); };
        services.removeTeamFlag = [](int32_t id) { flagsRemoved.push_back(id); };
        services.findBuffNode = [](int32_t graph) -> BuffIcons*
        {
            auto found = buffNodes.find(graph);
            return found != buffNodes.end() ? &found->second : nullptr;
        };
        // For a graph that already has a node, operator[] returns that node with its masks and
        // icons kept. The counter still rises, so a test can notice a needless second make.
        services.makeBuffNode = [](SpaceObject& object, bool) -> BuffIcons*
        {
            ++madeBuffNodes;
            return &buffNodes[object.GetSceneObjectId()];
        };
        services.removeBuffNode = [](int32_t graph) { buffNodes.erase(graph); };
        services.liveBuffNodes = [] { return static_cast<int32_t>(buffNodes.size()); };
        services.makeMissionMarker = [](SpaceObject&, const MissionMarkerLook& look) -> void*
        {
            // The marker is a number dressed as a pointer and must not be dereferenced. Numbering
            // starts at 1 because 0 would look like a null marker.
            const int32_t handle = nextMarker++;
            markers[handle].texture = look.texture;
            return reinterpret_cast<void*>(static_cast<intptr_t>(handle));
        };
        services.releaseMissionMarker = [](void* marker) { markers.erase(Handle(marker)); };
        services.showMissionMarker = [](void* marker, bool shown)
        {
            // at() throws for a marker that was released or never made, so showing one cannot pass
            // unnoticed. Releasing an unknown marker, in contrast, erases nothing.
            MarkerDouble& double_ = markers.at(Handle(marker));
            double_.shown = shown;
            return double_.guardsIntact;
        };
    }

    // Goes through intptr_t because a pointer cannot be cast directly to a narrower integer. The
    // handles are small, so narrowing loses nothing.
    static int32_t Handle(void* marker) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(marker)); }
};

// Adds the doubles of FakeWorld to the saved and restored state of SobTest, and holds the frame
// delta at 0 until a test sets another.
class WorldTest : public SobTest
{
protected:
    void SetUp() override
    {
        // This has to come first: it saves the real services. If the doubles were installed
        // earlier, they would be saved instead, and TearDown would leave them in place for later
        // tests.
        SobTest::SetUp();
        FakeWorld::Install();
        savedDelta_ = FrameDeltaMs;
        FrameDeltaMs = 0;
        // Starts a new frame, so that a value tied to the frame of an earlier test no longer
        // counts as current.
        ++RenderFrameCounter;
    }
    void TearDown() override
    {
        FrameDeltaMs = savedDelta_;
        SobTest::TearDown();
    }

private:
    int64_t savedDelta_ = 0;
};
