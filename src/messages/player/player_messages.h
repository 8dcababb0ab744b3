// Small messages about the player and the player's own view: "SC_death", "SC_playsound", "SC_quickkey" and
// "SC_soulfood" (an effect object that only this client knows).
#pragma once

#include "net/sc_message.h"
#include "services/game_values.h"

#include <cstdint>
#include <memory>
#include <string>

class Effect;

// Payload: reset flag (u8). With the flag the game state starts over and no object survives.
class SCMdeath : public SCmessage
{
public:
    explicit SCMdeath(BufIn& in) : reset_(in.ReadUInt8()) {}
    void Action() override;

private:
    uint8_t reset_;
};

// Payload: mode (i16: 0 a sound, 1 a music track, 2 the music chosen for later); name (string); values P and
// Q (8 bytes each, not used); volume (f64; exactly 0 plays at 1.0); placed flag (u8); when it is set x and
// y (i32 each).
class SCMplaysound : public SCmessage
{
public:
    explicit SCMplaysound(BufIn& in);
    // A name that reaches outside the sound or music folder plays nothing.
    void Action() override;

private:
    int16_t mode_;
    std::string name_;
    double volume_;
    bool placed_;
    int32_t x_ = 0;
    int32_t y_ = 0;
};

// Payload: hotkey number (i16); item id (i32); item type id (i32, low 16 bits used); item kind (i32); type
// code (i32); name (string); when bytes remain the item's mod set (as the item record carries it).
class SCMquickkey : public SCmessage
{
public:
    explicit SCMquickkey(BufIn& in);
    // The hotkey's record exists from now on; while the player has a ship it takes the item (item id 0
    // clears it, keeping the mods) and HotkeyChanged tells of the number.
    void Action() override;

private:
    int16_t hotkey_;
    int32_t itemId_;
    int32_t itemTypeId_;
    int32_t kind_;
    int32_t typeCode_;
    std::string name_;
    HotkeyMods mods_;
};

// Payload: object type (u8) and object id (i32), both passed over; the effect's record. The effect joins
// the registry under a negative id that no registered or pending object has, drawn from the fast random
// table (at most 1000 draws; none free: nothing is added).
class SCMsoulfood : public SCmessage
{
public:
    static constexpr int kMaxDraws = 1000;

    explicit SCMsoulfood(BufIn& in);
    ~SCMsoulfood() override;
    // Added only here, after the whole payload was read: a message that fails adds nothing.
    void Action() override;

private:
    std::unique_ptr<Effect> effect_;
};
