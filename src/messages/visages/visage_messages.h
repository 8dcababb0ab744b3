// "SC_visage" (a visage for an object, or one the client only learns) and "SC_multinewsob" (a volley of
// plasma bolts or torpedoes in one message). Type 103, the pieces of an over-long message, is the network
// layer's (net/fragments.h).
#pragma once

#include "messages/visages/visage_shares.h"
#include "net/sc_message.h"

#include <cstdint>
#include <memory>

class MultiSob;

// Payload: object id (i32; 0: no object), visage type (i8), the visage's own record. The reader makes and
// reads the visage (its share goes with the message when anything fails); the action puts it in the cache,
// or takes the cached visage of its id instead, and gives it to the object (in view or departed).
class SCMvisage : public SCmessage
{
public:
    explicit SCMvisage(BufIn& in);
    void Action() override;
    void OnError() override { visage_.reset(); }

private:
    int32_t objectId_ = 0;
    VisageShare visage_;
};

// Payload: kind (u8: 5 plasma, 6 torpedo), then the volley. Another kind is reported on the console and
// leaves the rest unread (the message fails as too long). The action adds every projectile to the world.
class SCMmultinewsob : public SCmessage
{
public:
    explicit SCMmultinewsob(BufIn& in);
    ~SCMmultinewsob() override;
    void Action() override;

private:
    std::unique_ptr<MultiSob> volley_;
};
