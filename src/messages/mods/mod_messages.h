// The item mod system: type 191 (the whole mod table) and type 192 (the choices of a modification roll,
// for the neurobinding window, which listens for them).
#pragma once

#include "model/items/mod_container.h"
#include "net/sc_message.h"

#include <cstdint>
#include <map>

// Count (i32), then per mod its id (i32, widened with its sign) and its record.
class SCMSendModSystemState : public SCmessage
{
public:
    explicit SCMSendModSystemState(BufIn& in) : mods(ReadModTable(in)) {}
    // The mod table becomes the one read (moved in, not copied).
    void Action() override;

    std::map<int64_t, ModRecord> mods;
};

// A value (i32), then the roll-choice record: count (i32, 0 to 3) and that many item mod sets.
class SCMSendModificationRollChoices : public SCmessage
{
public:
    // Reads the value and the choices, then offers the message to the listeners.
    explicit SCMSendModificationRollChoices(BufIn& in);

    int32_t value = 0;
    ModRollChoices choices;
};
