// The messages that bring a space object into the client's world: "SC_newsob" (an object in space),
// "SC_newsobnopos" (its state again, position kept) and "SC_newdockedsob" (a ship docked in the player's
// base). The reader re-reads an object the game status knows, or makes one of the class the type byte
// names; the action registers it.
//
// Payload: type (i8), id (i32), the object's own state, then optionally the mission-indicator flag (u8)
// and a visage-skin record.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

class SpaceObject;

class SCMnewsob : public SCmessage
{
public:
    explicit SCMnewsob(BufIn& in) { ProcessInput(in, false); }
    // Never deletes the object: the game status owns a claimed one, the action or OnError a new one.
    ~SCMnewsob() override = default;
    void Action() override;
    // A new object this message did not hand over is deleted with its target marker.
    void OnError() override;

    SpaceObject* Object() const { return object_; }
    // Whether the object was one the game status already held.
    bool Claimed() const { return claimed_; }

protected:
    SCMnewsob() = default;
    void ProcessInput(BufIn& in, bool keepPosition);

private:
    void ReadKnownObject(BufIn& in, bool keepPosition);
    // Creates and reads a new object; false for a type without a class.
    bool ReadNewObject(BufIn& in, int8_t type, int32_t id);
    void ReadTrailer(BufIn& in);

    bool claimed_ = false;
    SpaceObject* object_ = nullptr;
};

class SCMnewsobnopos : public SCMnewsob
{
public:
    explicit SCMnewsobnopos(BufIn& in) { ProcessInput(in, true); }
};

class SCMnewdockedsob : public SCMnewsob
{
public:
    explicit SCMnewdockedsob(BufIn& in) { ProcessInput(in, false); }
    void Action() override;
};
