/*
 * Runs a table of type numbers through CreateSobOfType and checks, row by row, whether an object
 * comes back, which class name and type it reports, and how many warnings were logged. A null
 * class name in a row means that the type is refused. Only the last row expects a warning along
 * with the refusal; the other refusals must be silent.
 */
#include "model/sob_factory.h"
#include "model/space_base.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace
{
// A fresh object that never reached the registry.
void Discard(std::unique_ptr<SpaceObject>& object)
{
    // Refused types reach this helper as null. It only sets the mark; the caller's unique_ptr
    // still owns the object and deletes it when the loop body ends.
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
    } cases[] = {
        {SOB_SPACESHIP, "SpaceShip", false},
        {SOB_SPACEBASE, "SpaceBase", false},
        {SOB_USERBASE, "UserBase", false},
        {SOB_INVALID, nullptr, false},
        {SOB_TURRET, nullptr, false},
        {SOB_INSTANCEHOLE, nullptr, false},
        {30, nullptr, false},
        {33, nullptr, false},
        {-4, nullptr, false},
        {SOB_PLANET, "Planet", false},
        {SOB_MOON, "Moon", false},
        {SOB_SUN, "Sun", false},
        {SOB_ASTEROID, "Asteroid", false},
        {SOB_COMET, "Comet", false},
        {SOB_WORMHOLE, "Wormhole", false},
        {SOB_PILLBOX, "Pillbox", false},
        {SOB_NEST, "Nest", false},
        {SOB_BEACHHEAD, "Beachhead", false},
        {SOB_EFFECT, "Effect", false},
        {SOB_ATTEFFECT, "AttachedEffect", false},
        {SOB_BACKGROUND, "BackgroundEffect", false},
        {SOB_DESTINATIONEFFECT, "DestinationEffect", false},
        {SOB_TRACTOR, "TractorBeam", false},
        {SOB_LASER, "Laser", false},
        {SOB_PLASMA, nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Declared ahead of the factory call, so that a warning raised during creation is caught
        // and counted for this row.
        LogCapture log;
        std::unique_ptr<SpaceObject> object = CreateSobOfType(c.type);
        EXPECT_EQ(object != nullptr, c.className != nullptr);
        if (object != nullptr)
        {
            EXPECT_EQ(object->ClassName(), c.className);
            EXPECT_EQ(object->SobType(), c.type);
        }
        EXPECT_EQ(log.Warnings().size(), c.logged ? 1u : 0u);
        Discard(object);
    }
}
