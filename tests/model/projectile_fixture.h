// Projectiles, explosions and volleys for tests: kinds a test may delete, the base block of the wire
// format, and a fixture that records the sounds played and restores the process-wide projectile state.
#pragma once

#include "services/game_values.h"
#include "model/objects/projectile.h"
#include "model/world_fixture.h"
#include "net/bufio.h"

#include <memory>
#include <string>
#include <vector>

// A kind that a test may delete without the registry.
template <class Kind> struct Loose : Kind
{
    Loose() { this->m_properlyRemoved = true; }
    ~Loose() override { this->m_properlyRemoved = true; }
};

inline void Discard(std::unique_ptr<SpaceObject>& object)
{
    if (object != nullptr)
        object->m_properlyRemoved = true;
    object.reset();
}

// The base block of an object of size 7 at (x, y), as a kind's reader expects it after the type and id.
inline std::vector<uint8_t> BaseBlock(int32_t x, int32_t y)
{
    TestSob object;
    object.SetPosition(x, y, 0.0);
    object.m_size = 7;
    object.m_heading = 1.0;
    BufOut out;
    object.Serialize(out);
    return {out.Data() + 5, out.Data() + out.Length()};
}

inline std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class ProjectileTest : public WorldTest
{
protected:
    static inline std::vector<std::string> sounds;

    void SetUp() override
    {
        WorldTest::SetUp();
        savedProjectileServices_ = GetProjectileServices();
        savedBudget_ = ProjectileBudget();
        savedDetail_ = DetailSettings;
        savedLag_ = LagKiller;
        ProjectileBudget() = {};
        DetailSettings = {};
        LagKiller = {};
        sounds.clear();
        GetSobServices().playSoundAt = [](const std::string& name, int32_t, int32_t) { sounds.push_back(name); };
    }
    void TearDown() override
    {
        GetProjectileServices() = savedProjectileServices_;
        ProjectileBudget() = savedBudget_;
        DetailSettings = savedDetail_;
        LagKiller = savedLag_;
        WorldTest::TearDown();
    }

    // Reads the payload and checks that exactly it was consumed.
    static void ReadAll(SpaceObject& object, const std::vector<uint8_t>& payload)
    {
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        object.Unserialize(in);
        EXPECT_EQ(in.Remaining(), 0u);
    }

    // What the writer puts after the type byte and the id.
    static std::vector<uint8_t> WrittenState(SpaceObject& object)
    {
        BufOut out;
        object.Serialize(out);
        return {out.Data() + 5, out.Data() + out.Length()};
    }

private:
    ProjectileServices savedProjectileServices_;
    ProjectileVisualBudget savedBudget_;
    DetailSettingsRecord savedDetail_;
    LagKillerState savedLag_;
};
