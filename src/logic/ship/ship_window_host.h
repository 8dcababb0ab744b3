// What the ship windows need of the application: their dialogs' state and the player's ship. Tests put
// doubles here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ShipWindowHost
{
public:
    virtual ~ShipWindowHost() = default;
    // Whether the dialog (instance 1) is shown; none while it is not built.
    virtual std::optional<bool> DialogVisible(const char* dialog) = 0;
};

// What the ship statistics window reads of the player's ship and its dialog.
struct ShipFigures
{
    std::string name;
    std::string typeName;
    std::string subtypeName;
    int16_t techLevel = 0;
    int32_t space = 0;
    int64_t weight = 0;
    double maxSpeed = 0;
    double maxShield = 0;
    double shieldCharge = 0;
    int32_t maxEnergy = 0;
    double energyCharge = 0;
    double turning = 0;
    double thrust = 0;
    double visibility = 0;
};

class ShipInfoHost : public ShipWindowHost
{
public:
    enum class Preview
    {
        kFound,
        kNoDialog,
        kNoPreview,
    };
    // The statistics dialog's ship preview (its direct child 100).
    virtual Preview FindShipPreview() = 0;
    // Shows the player's ship in the preview; without one it clears the preview.
    virtual void ShowShipPreview(bool playerShip) = 0;
    // The player's ship's figures; none without a ship.
    virtual std::optional<ShipFigures> PlayerShip() = 0;
    // The player's level in the class skill.
    virtual int32_t ClassLevel() = 0;
};
