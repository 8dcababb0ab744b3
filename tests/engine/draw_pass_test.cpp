// Drawing the scene manager's passes one by one: the order of the light manager's calls, the
// perspective switches and the profile markers of each pass, the counters, and drawAll.

#include "support/null_device.h"
#include "support/recording_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace irr;
using scene::E_SCENE_NODE_RENDER_PASS;
using Events = std::vector<std::string>;

namespace
{

// A node that logs its drawing into the hooks' event log; drawing may throw.
class LoggedNode : public scene::ISceneNode
{
public:
    // The base constructor attaches the node to its parent, which then holds a reference of its
    // own. Culling is off so that registration does not depend on a camera or on the node's
    // position.
    LoggedNode(scene::ISceneNode* parent, scene::ISceneManager* manager, RecordingHooks& log,
               const char* name)
        : ISceneNode(parent, manager), Log(log)
    {
        setName(name);
        setAutomaticCulling(scene::EAC_OFF);
    }

    // Logs before it throws, so the log also shows a drawing that failed.
    void render() override
    {
        Log.log(std::string("draw:") + getName());
        if (Throws)
            throw std::runtime_error("draw failed");
    }
    // Asks the filter about a fresh material and logs the answer instead of drawing. The log thus
    // tells that the filtered form was used and that the filter reached the node.
    void renderFiltered(scene::MaterialFilter filter) override
    {
        video::SMaterial copy;
        Log.log(std::string("filtered:") + getName() + (filter(copy) ? ":kept" : ":skipped"));
    }
    u32 getMaterialCount() const override { return 1; }
    // The solid list is ordered by texture, and the nodes' materials are all left at their
    // defaults, so they compare as equal there.
    video::SMaterial& getMaterial(u32) override { return Material; }
    const core::aabbox3df& getBoundingBox() const override { return Box; }

    bool Throws = false;

private:
    // Held by reference, so the log must outlive any drawing of the node. The tests read calls of
    // nodes, light manager and engine hooks from this one list, in the order they happened.
    RecordingHooks& Log;
    video::SMaterial Material;
    core::aabbox3df Box{-1, -1, -1, 1, 1, 1};
};

// Logs every call of the manager into the same event log.
class LoggedLightManager : public scene::ILightManager
{
public:
    explicit LoggedLightManager(RecordingHooks& log) : Log(log) {}

    void OnPreRender(core::array<scene::ISceneNode*>&) override { Log.log("lights"); }
    void OnPostRender() override { Log.log("lights-done"); }
    void OnRenderPassPreRender(E_SCENE_NODE_RENDER_PASS pass) override
    {
        // The pass is logged as its numeric value, so the start of the solid pass reads "pass+8".
        Log.log("pass+" + std::to_string(pass));
    }
    void OnRenderPassPostRender(E_SCENE_NODE_RENDER_PASS pass) override
    {
        Log.log("pass-" + std::to_string(pass));
    }
    // Only the calls around a node carry its name; which of them a pass makes differs from pass to
    // pass.
    void OnNodePreRender(scene::ISceneNode* node) override { Log.log(std::string("pre:") + node->getName()); }
    void OnNodePostRender(scene::ISceneNode* node) override
    {
        Log.log(std::string("post:") + node->getName());
    }

private:
    RecordingHooks& Log;
};

// Accepts a material without changing it, so a filtered pass leaves out no node.
bool KeepAll(video::SMaterial&)
{
    return true;
}

struct DrawPassTest : testing::Test
{
    // The device comes first because the scene pointer below is taken from it. Members are
    // destroyed in reverse, so the scene outlives the hooks.
    NullDevice null;
    scene::ISceneManager* scene = null.scene();
    RecordingHooks hooks;

    // Runs before the members are destroyed. The light manager refers to the hooks, so the scene
    // has to let go of it while they still exist.
    ~DrawPassTest() override { scene->setLightManager(nullptr); }

    // Adds a node to the tree without registering it for a pass. The returned pointer is borrowed:
    // it stays valid for as long as the parent keeps the node.
    LoggedNode* addNode(const char* name, const core::vector3df& position = {},
                        scene::ISceneNode* parent = nullptr)
    {
        LoggedNode* node = new LoggedNode(parent ? parent : scene->getRootSceneNode(), scene, hooks, name);
        // The parent's reference remains, so this gives up only the one from new.
        node->drop();
        node->setPosition(position);
        // Sorting by distance needs the absolute position. Most tests draw single passes without
        // drawAll, so nothing else would bring it up to date. A parent has to be updated before
        // its children.
        node->updateAbsolutePosition();
        return node;
    }

    // Puts the node into the pass's list directly, bypassing the registration that drawAll
    // performs through the tree.
    LoggedNode* registerNode(const char* name, E_SCENE_NODE_RENDER_PASS pass,
                             const core::vector3df& position = {})
    {
        LoggedNode* node = addNode(name, position);
        scene->registerNodeForRendering(node, pass);
        return node;
    }

    // The scene takes its own reference, so the manager lives until another one, or null, is set.
    void useLightManager()
    {
        LoggedLightManager* manager = new LoggedLightManager(hooks);
        scene->setLightManager(manager);
        manager->drop();
    }

    // Goes through the scene's parameters by name, the same way that code outside the scene
    // manager reads the counters.
    s32 counter(const char* name) const { return scene->getParameters()->getAttributeAsInt(name); }

    // Draws a pass and empties it, plain or through a filter that keeps every material.
    u32 draw(E_SCENE_NODE_RENDER_PASS pass, bool filtered)
    {
        return filtered ? scene->drawPassFiltered(pass, KeepAll, true) : scene->drawPass(pass, true);
    }
};

// A pass drawn plain or filtered, with what the case expects of it.
struct PassForm
{
    E_SCENE_NODE_RENDER_PASS pass;
    bool filtered;
    // Either a profile marker to look for or the name of a counter, depending on the test that
    // uses the table.
    const char* expected;
};

// Every label of a pass with markers begins with the pass's prefix.
Events Prefixed(const std::string& prefix, const Events& events)
{
    // Only labels that start with an arrow get the prefix: "->1+" becomes
    // "1.6(drawSolidPass)->1+", while "pass+8" and "draw:hull" stay as they are. The expected
    // lists can then be written in their short form.
    Events out;
    for (const std::string& event : events)
        out.push_back(event.rfind("->", 0) == 0 ? prefix + event : event);
    return out;
}

} // namespace

TEST_F(DrawPassTest, TheFrontToBackPassReportsOnlyItsUnconditionalStartsWhileProfilingIsOff)
{
    useLightManager();
    // Registered far first, while the expected log draws near first, so the order comes from the
    // sorting and not from registration.
    registerNode("far", scene::ESNRP_TRANSPARENT_FB, {0, 0, 20});
    registerNode("near", scene::ESNRP_TRANSPARENT_FB, {0, 0, 5});

    // The count is the number of nodes drawn. As the list is to be cleared, it must be empty
    // afterwards.
    EXPECT_EQ(scene->drawPass(scene::ESNRP_TRANSPARENT_FB, true), 2u);

    EXPECT_EQ(hooks.Events, Prefixed("1.8(drawTransparentFBPass)",
                                     {"->1+", "->1.1+", "->1.1-", "->1.2+", "->1.2.1+", "pass+16",
                                      "->1.2.1.1+", "pre:near", "draw:near", "post:near", "->1.2.1.1+",
                                      "pre:far", "draw:far", "post:far", "pass-16"}));
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT_FB), 0u);
}

TEST_F(DrawPassTest, TheTransparentPassWhileProfilingNamesEachNodeWithItsParentAndClosesEveryStep)
{
    // With profiling on, the log also holds the closing markers and the steps around each single
    // node, which are missing from the log of the test above.
    hooks.Profiling = true;
    useLightManager();
    LoggedNode* fleet = addNode("fleet");
    // Only the ship is registered. The fleet shows up solely as the parent's name in the marker
    // "ship--fleet".
    LoggedNode* ship = addNode("ship", {}, fleet);
    scene->registerNodeForRendering(ship, scene::ESNRP_TRANSPARENT);

    // The list is kept, so the ship is still in the transparent list when the last form below
    // registers it again. That form draws it twice, which does no harm because only the presence
    // of a marker is checked there.
    scene->drawPass(scene::ESNRP_TRANSPARENT, false);

    EXPECT_EQ(hooks.Events, Prefixed("1.8(drawTransparentPass)", {"->1+",
                                                                  "->1.1+",
                                                                  "->1.1-",
                                                                  "->1.2+",
                                                                  "->1.2.1+",
                                                                  "->1.2.1.0+",
                                                                  "pass+32",
                                                                  "->1.2.1.0-",
                                                                  "->1.2.1.1+",
                                                                  "pre:ship",
                                                                  "->1.2.1.1-",
                                                                  "->1.2.1.2+",
                                                                  "->1.2.1.2->ship--fleet+",
                                                                  "draw:ship",
                                                                  "->1.2.1.2-",
                                                                  "->1.2.1.2->ship--fleet-",
                                                                  "->1.2.1.3+",
                                                                  "post:ship",
                                                                  "->1.2.1.3-",
                                                                  "->1.2.1-",
                                                                  "->1.2-",
                                                                  "->1.3+",
                                                                  "pass-32",
                                                                  "->1.3-",
                                                                  "->1-"}));

    // the front-to-back and filtered forms name the node alone, under their own prefixes
    const PassForm forms[] = {
        {scene::ESNRP_TRANSPARENT_FB, false, "1.8(drawTransparentFBPass)->1.2.1.2->ship+"},
        {scene::ESNRP_TRANSPARENT_FB, true, "1.8(drawTransparentFBAMPass)->1.2.1.2->ship+"},
        {scene::ESNRP_TRANSPARENT, true, "1.8(drawTransparentAMPass)->1.2.1.2->ship+"},
    };
    // The pass and the filtered flag together select the prefix. Only the opening marker of the
    // node's step is looked up, as the full sequence was compared above.
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.expected);
        hooks.Events.clear();
        scene->registerNodeForRendering(ship, form.pass);
        draw(form.pass, form.filtered);
        EXPECT_NE(std::find(hooks.Events.begin(), hooks.Events.end(), form.expected), hooks.Events.end());
    }
}

TEST_F(DrawPassTest, TheSolidPassReportsEveryMarkerAndTellsTheLightManagerOnlyAfterEachNode)
{
    const std::string solid = "1.6(drawSolidPass)";
    // Without a light manager the nodes are drawn inside step 1.3, and step 1.4 opens and closes
    // with nothing between.
    registerNode("hull", scene::ESNRP_SOLID);
    scene->drawPass(scene::ESNRP_SOLID, true);
    EXPECT_EQ(hooks.Events, Prefixed(solid, {"->1+", "->1.1+", "->1.1-", "->1.3+", "draw:hull", "->1.3-",
                                             "->1.4+", "->1.4-", "->1-"}));

    hooks.Events.clear();
    // With a manager, step 1.2 takes the place of 1.3. Its log has "post:hull" but no "pre:hull":
    // the solid pass makes no call before a node, unlike the transparent ones.
    useLightManager();
    registerNode("hull", scene::ESNRP_SOLID);
    scene->drawPass(scene::ESNRP_SOLID, true);
    EXPECT_EQ(hooks.Events,
              Prefixed(solid, {"->1+", "->1.1+", "->1.1-", "->1.2+", "->1.2.1+", "pass+8", "->1.2.1-",
                               "->1.2.2+", "->1.2.2-", "->1.2.3+", "draw:hull", "post:hull", "->1.2.3-",
                               "->1.2-", "->1.4+", "pass-8", "->1.4-", "->1-"}));
}

TEST_F(DrawPassTest, PassesWithoutMarkersCallTheLightManagerAsTheirPassSays)
{
    // The cases differ in two ways. The camera pass makes no calls around its node, and the sky
    // box and perspective passes enclose everything, the manager's pass calls included, in a
    // perspective switch.
    useLightManager();
    const struct
    {
        E_SCENE_NODE_RENDER_PASS pass;
        Events expected;
    } passes[] = {
        {scene::ESNRP_CAMERA, {"pass+1", "draw:n", "pass-1"}},
        {scene::ESNRP_TRANSPARENT_OVERLAY, {"pass+128", "pre:n", "draw:n", "post:n", "pass-128"}},
        {scene::ESNRP_TRANSPARENT_EFFECT_FB, {"pass+256", "pre:n", "draw:n", "post:n", "pass-256"}},
        {scene::ESNRP_SHADOW, {"pass+1024", "pre:n", "draw:n", "post:n", "pass-1024"}},
        {scene::ESNRP_PARTICLES, {"pass+8192", "pre:n", "draw:n", "post:n", "pass-8192"}},
        {scene::ESNRP_SKY_BOX, {"persp+", "pass+4", "pre:n", "draw:n", "post:n", "pass-4", "persp-"}},
        {scene::ESNRP_PERSPECTIVE,
         {"persp+", "pass+4096", "pre:n", "draw:n", "post:n", "pass-4096", "persp-"}},
    };
    for (const auto& entry : passes)
    {
        SCOPED_TRACE(entry.pass);
        hooks.Events.clear();
        registerNode("n", entry.pass);
        EXPECT_EQ(scene->drawPass(entry.pass, true), 1u);
        EXPECT_EQ(hooks.Events, entry.expected);
        // The pass value stays set after the pass has ended; drawing a single pass does not put
        // the former one back.
        EXPECT_EQ(scene->getSceneNodeRenderPass(), entry.pass);
        EXPECT_EQ(scene->getPassNodeCount(entry.pass), 0u);
    }
}

TEST_F(DrawPassTest, NodesWithThePerspectiveFlagAreBracketedOneByOne)
{
    LoggedNode* flagged = registerNode("flagged", scene::ESNRP_SOLID);
    // Set after registration and still honoured, so the flag is read when the node is drawn and
    // not when it joins the list.
    flagged->setPerspectiveFlag(true);
    registerNode("plain", scene::ESNRP_SOLID);

    scene->drawPass(scene::ESNRP_SOLID, true);

    Events drawing;
    // Leaves out the solid pass's markers, which begin with "1.6", so that only the switches and
    // drawings are compared.
    for (const std::string& event : hooks.Events)
        if (event.rfind("1.6", 0) != 0)
            drawing.push_back(event);
    // the two nodes share a texture key, so either may come first
    const Events flaggedFirst{"persp+", "draw:flagged", "persp-", "draw:plain"};
    // In both orders the switches enclose the flagged node alone. A pass that stayed switched on
    // for the plain node would match neither.
    const Events plainFirst{"draw:plain", "persp+", "draw:flagged", "persp-"};
    EXPECT_TRUE(drawing == flaggedFirst || drawing == plainFirst) << testing::PrintToString(drawing);
}

TEST_F(DrawPassTest, AnEmptySkyBoxPassTouchesNothingAndAThrowingOneStillSwitchesBack)
{
    useLightManager();
    // Gives the scene a known pass value, so the check below can tell whether the empty pass
    // changed it.
    scene->setSceneNodeRenderPass(scene::ESNRP_SOLID);
    EXPECT_EQ(scene->drawPass(scene::ESNRP_SKY_BOX, true), 0u);
    EXPECT_TRUE(hooks.Events.empty());
    EXPECT_EQ(scene->getSceneNodeRenderPass(), scene::ESNRP_SOLID);

    registerNode("sky", scene::ESNRP_SKY_BOX)->Throws = true;
    EXPECT_THROW(scene->drawPass(scene::ESNRP_SKY_BOX, true), std::runtime_error);
    // The perspective is switched back while the exception leaves the pass. Otherwise whatever is
    // drawn next would keep the sky box's projection.
    EXPECT_EQ(hooks.Events.back(), "persp-");
}

TEST_F(DrawPassTest, ValuesWithoutAPassDrawNothing)
{
    // The sky box list has a node, so the 0 from its filtered form below means that no such form
    // exists, not that there was nothing to draw.
    registerNode("n", scene::ESNRP_SKY_BOX);
    EXPECT_EQ(scene->drawPass(scene::ESNRP_AUTOMATIC, true), 0u);
    EXPECT_EQ(scene->drawPassFiltered(scene::ESNRP_SKY_BOX, KeepAll, true), 0u);
    EXPECT_EQ(scene->drawPassFiltered(scene::ESNRP_TRANSPARENT_EFFECT, nullptr, true), 0u);
    EXPECT_TRUE(hooks.Events.empty());
    // Clearing was asked for, yet the node is still listed: a call that has no pass to draw leaves
    // the list alone.
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SKY_BOX), 1u);
}

TEST_F(DrawPassTest, AListDrawnWithoutClearingIsDrawnAgainInTheSameOrder)
{
    // This pass draws from far to near, the reverse of the front-to-back passes.
    registerNode("far", scene::ESNRP_TRANSPARENT_OVERLAY, {0, 0, 30});
    registerNode("near", scene::ESNRP_TRANSPARENT_OVERLAY, {0, 0, 3});

    EXPECT_EQ(scene->drawPass(scene::ESNRP_TRANSPARENT_OVERLAY, false), 2u);
    // The second drawing uses the filtered form on the list that the first one left behind, so
    // both forms share one list and its order. This time it is cleared.
    EXPECT_EQ(scene->drawPassFiltered(scene::ESNRP_TRANSPARENT_OVERLAY, KeepAll, true), 2u);

    EXPECT_EQ(hooks.Events, (Events{"draw:far", "draw:near", "filtered:far:kept", "filtered:near:kept"}));
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT_OVERLAY), 0u);
}

TEST_F(DrawPassTest, EachPassSetsItsOwnCounter)
{
    // Several passes share a counter: plain and filtered solid write the same one, and projectiles
    // and particles both write the transparent one. The front-to-back pass has a separate counter
    // for its filtered form.
    const PassForm passes[] = {
        {scene::ESNRP_SOLID, false, "drawn_solid"},
        {scene::ESNRP_SOLID, true, "drawn_solid"},
        {scene::ESNRP_TRANSPARENT_FB, false, "drawn_transparent_fb"},
        {scene::ESNRP_TRANSPARENT_FB, true, "drawn_transparent_fbam"},
        {scene::ESNRP_TRANSPARENT, false, "drawn_transparent"},
        {scene::ESNRP_TRANSPARENT, true, "drawn_transparent"},
        {scene::ESNRP_TRANSPARENT_OVERLAY_FB, false, "drawn_transparent_ov_fb"},
        {scene::ESNRP_TRANSPARENT_OVERLAY, false, "drawn_transparent_ov"},
        {scene::ESNRP_TRANSPARENT_EFFECT_FB, false, "drawn_transparent_effect_fb"},
        {scene::ESNRP_TRANSPARENT_EFFECT, false, "drawn_transparent_effect"},
        {scene::ESNRP_PROJECTILES, false, "drawn_transparent"},
        {scene::ESNRP_PARTICLES, true, "drawn_transparent"},
    };
    s32 count = 0;
    for (const auto& entry : passes)
    {
        SCOPED_TRACE(entry.expected);
        ++count; // a new count each time shows which counter the pass wrote
        // The previous entry cleared its list, so the pass holds exactly count nodes. The second
        // solid entry expects 2, and the 1 left by the first would not satisfy it.
        for (s32 i = 0; i < count; ++i)
            registerNode("n", entry.pass);
        draw(entry.pass, entry.filtered);
        EXPECT_EQ(counter(entry.expected), count);
    }
}

TEST_F(DrawPassTest, CountersAreMembersThatTheParametersReadAndWrite)
{
    registerNode("n", scene::ESNRP_SOLID);
    // Registering a node raises "calls" by one, before anything is drawn.
    EXPECT_EQ(counter("calls"), 1);
    // The next registration counts on from the written value, 40 to 41, so writing the parameter
    // changes the number that the scene itself uses and not a copy.
    scene->getParameters()->setAttribute("calls", 40);
    registerNode("n", scene::ESNRP_SOLID);
    EXPECT_EQ(counter("calls"), 41);
    EXPECT_EQ(scene->getParameters()->getAttributeAsString("calls"), "41");
}

TEST_F(DrawPassTest, TheLightPassDrawsAtMostTheDriversLightsAndKeepsItsList)
{
    const u32 most = null.driver()->getMaximalDynamicLightAmount();
    // Two more than the driver's limit, so the limit has to cut the list whatever its value is.
    // With a limit of 0, two nodes are registered and none is drawn.
    for (u32 i = 0; i < most + 2; ++i)
        registerNode("light", scene::ESNRP_LIGHT, {0, 0, f32(i)});
    EXPECT_EQ(scene->drawPass(scene::ESNRP_LIGHT, true), most);
    // The list survives although clearing was requested, which is why the second drawing below
    // needs no new registration.
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_LIGHT), most + 2);

    // a light manager decides itself which lights matter: every one is drawn
    useLightManager();
    hooks.Events.clear();
    EXPECT_EQ(scene->drawPass(scene::ESNRP_LIGHT, true), most + 2);
    EXPECT_EQ(hooks.Events.front(), "pass+2");
    EXPECT_EQ(hooks.Events.back(), "pass-2");
    // std::count returns a signed number, so the unsigned sum is converted before the comparison.
    EXPECT_EQ(std::count(hooks.Events.begin(), hooks.Events.end(), "draw:light"), long(most + 2));
}

TEST_F(DrawPassTest, DrawAllDrawsTheEnginesPassesAndEmptiesEveryList)
{
    // registered by the scene itself: drawAll lets the tree register
    class SelfRegistering : public LoggedNode
    {
    public:
        using LoggedNode::LoggedNode;
        // Called while drawAll walks the tree, so Pass has to be set before that. Each node joins
        // one list, once per frame.
        void OnRegisterSceneNode() override { SceneManager->registerNodeForRendering(this, Pass); }
        E_SCENE_NODE_RENDER_PASS Pass = scene::ESNRP_NONE;
    };
    // Listed in the reverse of the order in which the engine draws them, so the expected sequence
    // cannot come from the order in the tree.
    const E_SCENE_NODE_RENDER_PASS passes[] = {
        scene::ESNRP_PARTICLES,
        scene::ESNRP_PERSPECTIVE,
        scene::ESNRP_PROJECTILES,
        scene::ESNRP_TRANSPARENT_EFFECT,
        scene::ESNRP_TRANSPARENT_OVERLAY_FB,
        scene::ESNRP_TRANSPARENT,
        scene::ESNRP_SHADOW,
        scene::ESNRP_SOLID,
        scene::ESNRP_SKY_BOX,
        scene::ESNRP_LIGHT,
    };
    for (E_SCENE_NODE_RENDER_PASS pass : passes)
    {
        auto* node =
            new SelfRegistering(scene->getRootSceneNode(), scene, hooks, std::to_string(pass).c_str());
        node->Pass = pass;
        node->drop();
    }
    // Both counters start at 7 to show which ones drawAll resets: the overlay counter goes back to
    // 0, while the filtered front-to-back one keeps its value.
    scene->getParameters()->setAttribute("drawn_transparent_fbam", 7);
    scene->getParameters()->setAttribute("drawn_transparent_ov", 7);

    scene->drawAll();

    Events drawn;
    for (const std::string& event : hooks.Events)
        if (event.rfind("draw:", 0) == 0)
            drawn.push_back(event.substr(5));
    // the null driver has no dynamic lights: the light pass draws none of its list
    ASSERT_EQ(null.driver()->getMaximalDynamicLightAmount(), 0u);
    // Particles (8192) and perspective (4096) are missing: drawAll leaves those passes undrawn,
    // though it still empties their lists below.
    EXPECT_EQ(drawn, (Events{"4", "8", "1024", "32", "64", "512", "2048"}));
    // Doubling from 1 to 8192 visits the 14 single-bit pass values, including those for which no
    // node was registered.
    for (u32 bit = 1; bit <= 8192; bit <<= 1)
        EXPECT_EQ(scene->getPassNodeCount(E_SCENE_NODE_RENDER_PASS(bit)), 0u) << bit;
    EXPECT_EQ(scene->getSceneNodeRenderPass(), scene::ESNRP_NONE);
    // One for each of the ten nodes that registered during this frame.
    EXPECT_EQ(counter("calls"), 10);
    EXPECT_EQ(counter("drawn_transparent_ov"), 0);
    EXPECT_EQ(counter("drawn_transparent_fbam"), 7);
}

TEST_F(DrawPassTest, DrawAllEmptiesAListThatANodeJoinedAfterItsPassWasDrawn)
{
    // drawn in the transparent pass, it joins the solid list, whose pass is over by then
    class LateJoiner : public LoggedNode
    {
    public:
        using LoggedNode::LoggedNode;
        void OnRegisterSceneNode() override
        {
            SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
        }
        void render() override
        {
            LoggedNode::render();
            // Joins the solid list while the transparent pass is running, so only the clearing at
            // the end of drawAll can remove the entry.
            SceneManager->registerNodeForRendering(this, scene::ESNRP_SOLID);
        }
    };
    (new LateJoiner(scene->getRootSceneNode(), scene, hooks, "late"))->drop();

    // The second frame is what reveals a leftover. Each frame draws the node once in the
    // transparent pass, 2 in all, and an entry left in the solid list would add a third.
    for (int frame = 0; frame < 2; ++frame)
    {
        scene->drawAll();
        EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SOLID), 0u) << frame;
    }
    // drawn once a frame: never in the solid pass of the next frame
    EXPECT_EQ(std::count(hooks.Events.begin(), hooks.Events.end(), "draw:late"), 2);
}

TEST_F(DrawPassTest, AListEmptiedAgainKeepsTheSizeItHeldForTheNextFramesRegistration)
{
    // drawAll and the game's passes empty every list at the frame's end, also those their passes
    // emptied already: the size a list held must survive that, or it regrows step by step
    for (int i = 0; i < 40; ++i)
        registerNode("light", scene::ESNRP_LIGHT);
    scene->clearLists(scene::ESNRP_LIGHT);
    // The light list is already empty here, so this second clearing could overwrite the remembered
    // size with 0. The passes are bits, and one call may clear several lists.
    scene->clearLists(scene::ESNRP_LIGHT | scene::ESNRP_SOLID);
    registerNode("light", scene::ESNRP_LIGHT);
    // A single node was registered after the clearing, so room for 40 can only come from the
    // remembered size.
    EXPECT_GE(scene->getLightList().allocated_size(), 40u);
}
