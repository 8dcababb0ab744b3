// Mods and items for tests: a fixture that restores the mod table and the feature words, and small mods.
#pragma once

#include "model/items/mod_container.h"
#include "net/server_globals.h"

#include <gtest/gtest.h>

// Separate bits, so that several mods fit in one mask, as in kModA | kModC = 0x5.
inline constexpr int64_t kModA = 0x1;
inline constexpr int64_t kModB = 0x2;
inline constexpr int64_t kModC = 0x4;

inline ItemModSet MakeModSet(uint64_t mods, int64_t forgedMod = 0, int16_t forgeLevel = 0,
                             int16_t xtraForge = 0)
{
    ItemModSet set;
    set.mods = mods;
    set.forgedMod = forgedMod;
    set.forgeLevel = forgeLevel;
    set.xtraForge = xtraForge;
    return set;
}

class ModTest : public testing::Test
{
protected:
    // A derived fixture that overrides this must call it, or TearDown would put back an empty mod
    // table and lose the real one.
    void SetUp() override
    {
        savedMods_ = ModContainer::Instance().Mods();
        saved_ = {ServerFeaturesHigh.load(), ServerFeaturesLow.load(), ServerFeaturesExtra.load()};
        // The feature words start at 0, while the mod table keeps its content until a test
        // replaces it.
        ServerFeaturesHigh = ServerFeaturesLow = ServerFeaturesExtra = 0;
    }
    void TearDown() override
    {
        ModContainer::Instance().Replace(savedMods_);
        ServerFeaturesHigh = saved_.high;
        ServerFeaturesLow = saved_.low;
        ServerFeaturesExtra = saved_.extra;
    }

private:
    std::map<int64_t, ModRecord> savedMods_;
    ServerFeatureWords saved_;
};
