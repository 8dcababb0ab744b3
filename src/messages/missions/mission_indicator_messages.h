// Mission markers: "SC_missionindicators" switches the indicator of objects in view on and off; type 155
// shows or hides the one screen-fixed special indicator. Both act in their Action.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>
#include <vector>

// Payload: on count (i32; 0 or less: none) and the object ids (i32 each); off count and ids the same. Unknown
// ids are skipped; an id in both lists ends with its indicator off.
class SCMupdatemissionindicators : public SCmessage
{
public:
    explicit SCMupdatemissionindicators(BufIn& in);
    void Action() override;

private:
    std::vector<int32_t> on_;
    std::vector<int32_t> off_;
};

// Payload: shown (u8); when shown, x and y (i32 each, screen position); with low bit 0x1 a text (string).
class SCMspecialmissionindicator : public SCmessage
{
public:
    explicit SCMspecialmissionindicator(BufIn& in);
    void Action() override;

private:
    uint8_t shown_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    std::string text_;
};
