#include "model/sob_factory.h"
#include "model/space_base.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace
{
// A fresh object that never reached the registry.
void Discard(std::unique_ptr<SpaceObject>& object)
{
    if (object != nullptr)
        object->m_properlyRemoved = true;
}
} // namespace

TEST(SobFactory, MakesTheKindsBuiltAndRefusesTheRest)
{
    struct Case
    {
        int32_t type;
        const char* className;
        bool logged;
        // The type the object reports when it is not the one it was made for.
        int32_t reported = -1;
    } cases[] = {
        {SOB_SPACESHIP, "SpaceShip", false},
        {SOB_SPACEBASE, "SpaceBase", false},
        {SOB_USERBASE, "UserBase", false},
        {SOB_PLASMA, "Plasma", false},
        {SOB_ANTIMATTER, "Antimatter", false},
        {SOB_TORPEDO, "TorpedoPod", false},
        {SOB_JUX, "JuxPod", false},
        {SOB_WAVE, "Shockwave", false},
        {SOB_EXPLOSION, "Explosion", false},
        {SOB_SPARKLER, "Sparkler", false},
        {SOB_DEBRIS, "Debris", false},
        {SOB_DEBRISCREDITS, "Debris", false},
        {SOB_DEBRISBLACKBOX, "Debris", false},
        {SOB_DEBRISAUGMENTER, "Debris", false, SOB_DEBRIS},
        {SOB_INVALID, nullptr, false},
        {SOB_TURRET, nullptr, false},
        {SOB_INSTANCEHOLE, nullptr, false},
        {30, nullptr, false},
        {33, nullptr, false},
        {-4, nullptr, false},
        {SOB_PLANET, nullptr, true},
        {SOB_PILLBOX, nullptr, true},
        {SOB_BEACHHEAD, nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        LogCapture log;
        std::unique_ptr<SpaceObject> object = CreateSobOfType(c.type);
        EXPECT_EQ(object != nullptr, c.className != nullptr);
        if (object != nullptr)
        {
            EXPECT_EQ(object->ClassName(), c.className);
            EXPECT_EQ(object->SobType(), c.reported != -1 ? c.reported : c.type);
        }
        EXPECT_EQ(log.Warnings().size(), c.logged ? 1u : 0u);
        Discard(object);
    }
}
