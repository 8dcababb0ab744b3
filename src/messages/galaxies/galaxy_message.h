// "SC_galaxy": the galaxy the player is in. It refreshes the galaxy's record and the current-galaxy values;
// with the arrival flag the player has just entered it: the old galaxy's objects go (all but one), its
// music starts, the ambient colour and the star field follow its colour.
#pragma once

#include "game/universe/universe_info.h"
#include "net/sc_message.h"

#include <cstdint>
#include <string>

// Payload: arrival (u8), galaxy id (i32), keep id (i32), name (string), map x, map y (f64), protected (u8),
// owner, value A (i32), text A (string), values B, C, D (i32), colour (u32), value L (f64), danger factor
// (f64), bytes E, I, J, K, G, H (u8), AI, player, own, team station counts (u8), second galaxy value (i32);
// with arrival, music A and music B (string); then optionally the point-of-interest byte, the population
// and the quality word as in SC_galmap.
class SCMgalaxy : public SCmessage
{
public:
    explicit SCMgalaxy(BufIn& in);
    void Action() override;

    bool arrival = false;
    // The object that survives the arrival's clean-up.
    int32_t keepId = 0;
    uint32_t colour = 0;
    double valueL = 0.0;
    std::string musicA;
    std::string musicB;
    // The record's fields that the message carries.
    GalaxyRecord record;

private:
    void Arrive();
    void PlayMusic();
};

// The ambient colour of a galaxy's colour word: its alpha (255 for the word 0) with grey 125.
uint32_t GalaxyAmbientColor(uint32_t colour);
