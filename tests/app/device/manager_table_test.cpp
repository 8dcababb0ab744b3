/*
 * Checks the process-wide manager table and the free accessors that read it. An accessor answers
 * null when its slot is empty, and also when the registered manager has no device to give. The
 * table outlives each test, so the fixture clears it before and after, and no pointer to a test's
 * local manager or node stays behind.
 */
#include "app/manager_table.h"

#include "app/irrlicht_manager.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

struct ManagerTableTest : testing::Test
{
    void SetUp() override { GetManagerTable().Clear(); }
    void TearDown() override { GetManagerTable().Clear(); }
};

} // namespace

TEST_F(ManagerTableTest, EveryAccessorAnswersNoneForAnEmptyTable)
{
    EXPECT_EQ(GetIrrlichtManager(), nullptr);
    EXPECT_EQ(GetIrrlichtDevice(), nullptr);
    EXPECT_EQ(GetVideoDriver(), nullptr);
    EXPECT_EQ(GetSceneManager(), nullptr);
    EXPECT_EQ(GetGUIEnvironment(), nullptr);
    EXPECT_EQ(GetBindingRegistry(), nullptr);
    EXPECT_EQ(GetDialogFactory(), nullptr);
    EXPECT_EQ(GetStringTable(), nullptr);
    for (int32_t slot = 0; slot < 20; ++slot)
        EXPECT_EQ(GetManagerTable().GetParticleNode(slot), nullptr) << slot;
}

TEST_F(ManagerTableTest, AManagerWithoutADeviceAnswersNoneForWhatTheDeviceGives)
{
    // Registered but never initialized, so the manager itself is found while everything behind it
    // is null.
    IrrlichtManager manager;
    GetManagerTable().SetIrrlichtManager(&manager);
    EXPECT_EQ(GetIrrlichtManager(), &manager);
    EXPECT_EQ(GetIrrlichtDevice(), nullptr);
    EXPECT_EQ(GetVideoDriver(), nullptr);
    EXPECT_EQ(GetSceneManager(), nullptr);
    EXPECT_EQ(GetGUIEnvironment(), nullptr);
    EXPECT_EQ(GetBindingRegistry(), nullptr);
}

TEST_F(ManagerTableTest, AManagerThatGoesAwayLeavesItsSlotEmpty)
{
    {
        // Nobody clears the slot here: the manager's end has to do it, or the table would keep a
        // dangling pointer.
        IrrlichtManager manager;
        GetManagerTable().SetIrrlichtManager(&manager);
    }
    EXPECT_EQ(GetIrrlichtManager(), nullptr);
}

TEST_F(ManagerTableTest, OnlySlotsTenToTwelveHoldParticleNodes)
{
    NullDevice device;
    irr::scene::ISceneNode* node = device.scene()->getRootSceneNode();
    for (int32_t slot : {kWarpParticlesSlot, kRadiationFlowerParticlesSlot, kInkBombParticlesSlot})
    {
        EXPECT_TRUE(GetManagerTable().SetParticleNode(slot, node)) << slot;
        EXPECT_EQ(GetManagerTable().GetParticleNode(slot), node) << slot;
    }
    // Both neighbours of the range, a negative slot, and the manager's own slot, which a node must
    // not overwrite.
    for (int32_t slot : {-1, 9, 13, int32_t{kIrrlichtManagerSlot}})
        EXPECT_FALSE(GetManagerTable().SetParticleNode(slot, node)) << slot;
    GetManagerTable().Clear();
    EXPECT_EQ(GetManagerTable().GetParticleNode(kWarpParticlesSlot), nullptr);
}
