// The server's skill set (type 181) and the player's skill point debt ("SC_skillPointDebt").
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// Payload: one skill set (count (i32, 0 to 1024), stamp (i64), per skill its texts and numbers), stored as
// the set of the configured host. A count above 1024 ends the reading and stores nothing (the rest of the
// payload then makes the message too long); a negative count fails the message.
class SCMSendSkills : public SCmessage
{
public:
    explicit SCMSendSkills(BufIn& in);
};

// Payload: the debt (i32; negative: a credit), shown on the character sheet.
class SCMSkillPointDebt : public SCmessage
{
public:
    explicit SCMSkillPointDebt(BufIn& in) : debt_(in.ReadInt32()) {}
    void Action() override;

private:
    int32_t debt_ = 0;
};
