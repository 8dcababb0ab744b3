// Client messages of the character sheet, skills, missions, lockouts, guides and the game store.
#pragma once

#include "net/client_messages/client_message.h"

#include <cstdint>

// Trains a skill.
class CSMacquireskill final : public ClientMessage<CSMacquireskill, 55>
{
public:
    explicit CSMacquireskill(int16_t skillId) : skillId(skillId) {}
    // The tuple holds references to the members, not copies, so it must not outlive the message.
    // The order inside std::tie is the wire order, and the type of each member sets its width;
    // changing either changes the protocol.
    auto Fields() const { return std::tie(skillId); }

    int16_t skillId;
};

// parts: the sum of the texts wanted (1 name, 2 description, 4 summary, 8 progress, more bits for other
// windows).
class CSMopenmission final : public ClientMessage<CSMopenmission, 62>
{
public:
    // Both arguments have the same type, so the compiler will not notice if they are swapped.
    CSMopenmission(int16_t missionId, int16_t parts) : missionId(missionId), parts(parts) {}
    auto Fields() const { return std::tie(missionId, parts); }

    int16_t missionId;
    // A request for name, description and progress is 1 + 2 + 8 = 11.
    int16_t parts;
};

// Accept, abort, finish, activate and deactivate carry the same single mission id; only the type
// number in the base tells them apart, so a wrong number would turn one request into another.
class CSMacceptmission final : public ClientMessage<CSMacceptmission, 63>
{
public:
    explicit CSMacceptmission(int16_t missionId) : missionId(missionId) {}
    auto Fields() const { return std::tie(missionId); }

    int16_t missionId;
};

class CSMabortmission final : public ClientMessage<CSMabortmission, 64>
{
public:
    explicit CSMabortmission(int16_t missionId) : missionId(missionId) {}
    auto Fields() const { return std::tie(missionId); }

    int16_t missionId;
};

class CSMfinishmission final : public ClientMessage<CSMfinishmission, 65>
{
public:
    explicit CSMfinishmission(int16_t missionId) : missionId(missionId) {}
    auto Fields() const { return std::tie(missionId); }

    int16_t missionId;
};

// No payload.
class CSMmymissions final : public ClientMessage<CSMmymissions, 66>
{
};

class CSMresetsecondaryskills final : public ClientMessage<CSMresetsecondaryskills, 67>
{
public:
    // Explicit, so that a bare number cannot turn into a message by implicit conversion.
    explicit CSMresetsecondaryskills(uint8_t resetType) : resetType(resetType) {}
    auto Fields() const { return std::tie(resetType); }

    uint8_t resetType;
};

class CSMactivatemission final : public ClientMessage<CSMactivatemission, 116>
{
public:
    explicit CSMactivatemission(int16_t missionId) : missionId(missionId) {}
    auto Fields() const { return std::tie(missionId); }

    int16_t missionId;
};

class CSMdeactivatemission final : public ClientMessage<CSMdeactivatemission, 117>
{
public:
    explicit CSMdeactivatemission(int16_t missionId) : missionId(missionId) {}
    auto Fields() const { return std::tie(missionId); }

    int16_t missionId;
};

// No payload.
class CSMSkillPointDebt final : public ClientMessage<CSMSkillPointDebt, 145>
{
};

// No payload.
class CSMgetownershipslots final : public ClientMessage<CSMgetownershipslots, 148>
{
};

// No payload.
class CSMgetLockoutList final : public ClientMessage<CSMgetLockoutList, 149>
{
};

// Starts a purchase through Steam: kind always 1; product 1 Space Points, 2 SPEX; amount the bundle's points,
// 1 for SPEX.
class CSMInitiateMTX final : public ClientMessage<CSMInitiateMTX, 159>
{
public:
    // For product 2 the amount is 1, not a number of points. kind and product share a type, so
    // swapping them compiles.
    CSMInitiateMTX(uint8_t kind, uint8_t product, int32_t amount)
        : kind(kind), product(product), amount(amount)
    {
    }
    // By their own widths the fields take 1 + 1 + 4 = 6 bytes. The object itself is usually padded
    // before amount, so the fields must be taken one by one rather than copied as a block.
    auto Fields() const { return std::tie(kind, product, amount); }

    uint8_t kind;
    uint8_t product;
    int32_t amount;
};

// Space Points to convert.
class CSMBuySubscription final : public ClientMessage<CSMBuySubscription, 161>
{
public:
    explicit CSMBuySubscription(int32_t spacePoints) : spacePoints(spacePoints) {}
    auto Fields() const { return std::tie(spacePoints); }

    // Counted in points, not in units of what they are converted to.
    int32_t spacePoints;
};

// No payload.
class CSMrequestGuides final : public ClientMessage<CSMrequestGuides, 164>
{
};

class CSMRedeemSteamOffer final : public ClientMessage<CSMRedeemSteamOffer, 165>
{
public:
    explicit CSMRedeemSteamOffer(uint16_t offerId) : offerId(offerId) {}
    auto Fields() const { return std::tie(offerId); }

    // Unsigned, unlike the mission and skill ids, so it covers 0 to 65535.
    uint16_t offerId;
};

// The catalogue id of the item bought.
class CSMGameStorePurchase final : public ClientMessage<CSMGameStorePurchase, 171>
{
public:
    explicit CSMGameStorePurchase(int32_t catalogueId) : catalogueId(catalogueId) {}
    auto Fields() const { return std::tie(catalogueId); }

    // Takes 32 bits where the mission ids take 16; narrowing it would shorten the payload.
    int32_t catalogueId;
};
