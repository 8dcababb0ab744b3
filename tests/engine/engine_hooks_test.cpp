// The engine's hooks into the game: they do nothing until installed, and the setters store them.

#include <EngineHooks.h>

#include <gtest/gtest.h>

#include <string>

using namespace irr;

namespace
{

// The recorders below are plain functions with no object to write to, so their record sits at
// namespace scope. SetUp empties it before each test.
std::string Calls;

void NarrowMarker(const char* label, const bool& start)
{
    Calls += std::string(label) + (start ? "+" : "-");
}
void WideMarker(const wchar_t*, const bool& start)
{
    Calls += start ? "w+" : "w-";
}
bool Yes()
{
    return true;
}
void Perspective(bool on)
{
    Calls += on ? "p1" : "p0";
}

// Leaves the hooks as the engine starts with them, whatever a test installed.
struct HooksTest : testing::Test
{
    void SetUp() override { Calls.clear(); }
    // The hooks are global to the process, so one left installed would reach the next test. Null
    // puts a default back.
    void TearDown() override
    {
        hooks::setProfileMarkerHooks(nullptr, nullptr);
        hooks::setProfileEnabledHook(nullptr);
        hooks::setPerspectiveHook(nullptr);
        hooks::setSteamDeckHook(nullptr);
    }
};

// Calls through the pointers without a null check, so the defaults have to be callable functions
// that do nothing.
void CallEveryHook()
{
    const bool start = true, end = false;
    hooks::Hooks.NarrowMarker("1.6(drawSolidPass)", start);
    hooks::Hooks.WideMarker(L"mesh", end);
    hooks::Hooks.DoPerspective(true);
}

} // namespace

TEST_F(HooksTest, DoNothingUntilInstalled)
{
    CallEveryHook();
    EXPECT_FALSE(hooks::Hooks.ProfileEnabled());
    EXPECT_FALSE(hooks::Hooks.IsSteamDeck());
    EXPECT_EQ(Calls, "");
}

TEST_F(HooksTest, SettersInstallAndNullRestoresTheDefault)
{
    hooks::setProfileMarkerHooks(NarrowMarker, WideMarker);
    hooks::setProfileEnabledHook(Yes);
    hooks::setPerspectiveHook(Perspective);
    hooks::setSteamDeckHook(Yes);
    CallEveryHook();
    // One piece for each call, in order: the narrow start gives "+", the wide end "w-" and
    // perspective on "p1".
    EXPECT_EQ(Calls, "1.6(drawSolidPass)+w-p1");
    EXPECT_TRUE(hooks::Hooks.ProfileEnabled());
    EXPECT_TRUE(hooks::Hooks.IsSteamDeck());

    Calls.clear();
    // Both markers go through one setter, yet null resets only its own: the narrow one still
    // records while the wide one falls silent.
    hooks::setProfileMarkerHooks(NarrowMarker, nullptr);
    hooks::setPerspectiveHook(nullptr);
    CallEveryHook();
    EXPECT_EQ(Calls, "1.6(drawSolidPass)+");
}
