// Space objects for tests: a fixture that restores the feature words and the clock, and small kinds.
#pragma once

#include "core/process_values.h"
#include "model/objects/space_object.h"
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

// A tractor beam between two objects; a test lists it in an object's tractor sink with an ObjectLink.
struct FakeBeam : TractorPull
{
    SpaceObject* source = nullptr;
    SpaceObject* target = nullptr;
    double range = 1000.0;
    int32_t mode = 3;
    double strength = 0.001;
    double value = 0.0;
    SpaceObject* PullSource() const override { return source; }
    SpaceObject* PullTarget() const override { return target; }
    double Range() const override { return range; }
    double RestLength() const override { return 100.0; }
    double Strength() const override { return strength; }
    double SourceMassFactor() const override { return 1.0; }
    double BeamValue() const override { return value; }
    int32_t Mode() const override { return mode; }
    double PullAngle(const SpaceObject&) const override { return 0.0; }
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
