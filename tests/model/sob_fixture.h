// Space objects for tests: a fixture that restores the feature words and the clock, and small kinds.
#pragma once

#include "core/process_values.h"
#include "model/space_object.h"
#include "net/server_globals.h"

#include <gtest/gtest.h>

// A space object that may be deleted by a test without the registry.
struct TestSob : SpaceObject
{
    TestSob() { m_properlyRemoved = true; }
    ~TestSob() override { m_properlyRemoved = true; }
};

struct TestHusk : TestSob
{
    bool IsHusk() const override { return true; }
};

class SobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedHigh_ = ServerFeaturesHigh.load();
        savedLow_ = ServerFeaturesLow.load();
        savedClock_ = GameClock;
        savedServices_ = GetSobServices();
        ServerFeaturesHigh = 0;
        ServerFeaturesLow = 0;
        GameClock = 100000;
    }
    void TearDown() override
    {
        ServerFeaturesHigh = savedHigh_;
        ServerFeaturesLow = savedLow_;
        GameClock = savedClock_;
        GetSobServices() = savedServices_;
    }

private:
    uint32_t savedHigh_ = 0;
    uint32_t savedLow_ = 0;
    int64_t savedClock_ = 0;
    SobServices savedServices_;
};
