/*
 * Runs the object factory over a table of type codes and checks what comes out: the class name and
 * reported type of the new object, or null where the type names no object. The objects are made
 * one at a time, and each is marked as removed before it is destroyed, because it was never put
 * into the registry.
 */
#include "model/objects/sob_factory.h"
#include "model/objects/space_base.h"

#include <gtest/gtest.h>

namespace
{
// A fresh object that never reached the registry.
void MarkRemoved(std::unique_ptr<SpaceObject>& object)
{
    // Also called for the null results, so it has to let them pass.
    if (object != nullptr)
        object->m_properlyRemoved = true;
}
} // namespace

TEST(SobFactory, MakesEveryKindAndNothingForTypesThatNameNone)
{
    struct Case
    {
        int32_t type;
        // A null name means that the factory must make nothing for this type.
        const char* className;
        // The type the object reports when it is not the one it was made for.
        int32_t reported = -1;
    } cases[] = {
        {SOB_SPACESHIP, "SpaceShip"},
        {SOB_SPACEBASE, "SpaceBase"},
        {SOB_USERBASE, "UserBase"},
        {SOB_PLASMA, "Plasma"},
        {SOB_ANTIMATTER, "Antimatter"},
        {SOB_TORPEDO, "TorpedoPod"},
        {SOB_JUX, "JuxPod"},
        {SOB_WAVE, "Shockwave"},
        {SOB_EXPLOSION, "Explosion"},
        {SOB_SPARKLER, "Sparkler"},
        {SOB_DEBRIS, "Debris"},
        {SOB_DEBRISCREDITS, "Debris"},
        {SOB_DEBRISBLACKBOX, "Debris"},
        {SOB_DEBRISAUGMENTER, "Debris", SOB_DEBRIS},
        {SOB_INVALID, nullptr},
        {SOB_TURRET, nullptr},
        {SOB_INSTANCEHOLE, nullptr},
        {30, nullptr},
        {33, nullptr},
        {-4, nullptr},
        {SOB_PLANET, "Planet"},
        {SOB_MOON, "Moon"},
        {SOB_SUN, "Sun"},
        {SOB_ASTEROID, "Asteroid"},
        {SOB_COMET, "Comet"},
        {SOB_WORMHOLE, "Wormhole"},
        {SOB_PILLBOX, "Pillbox"},
        {SOB_NEST, "Nest"},
        {SOB_BEACHHEAD, "Beachhead"},
        {SOB_EFFECT, "Effect"},
        {SOB_ATTEFFECT, "AttachedEffect"},
        {SOB_BACKGROUND, "BackgroundEffect"},
        {SOB_DESTINATIONEFFECT, "DestinationEffect"},
        {SOB_TRACTOR, "TractorBeam"},
        {SOB_LASER, "Laser"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::unique_ptr<SpaceObject> object = CreateSobOfType(c.type);
        EXPECT_EQ(object != nullptr, c.className != nullptr);
        if (object != nullptr)
        {
            EXPECT_EQ(object->ClassName(), c.className);
            // Augmenter debris is the one row with a differing type: it reports plain SOB_DEBRIS,
            // while credits and black box keep their own.
            EXPECT_EQ(object->SobType(), c.reported != -1 ? c.reported : c.type);
        }
        MarkRemoved(object);
    }
}
