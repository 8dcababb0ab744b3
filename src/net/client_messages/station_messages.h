// Client messages of the docked station's windows: goods, ships, vendors, bulletins, construction, colony,
// towing and skins.
#pragma once

#include "net/client_messages/client_message.h"

#include <cstdint>
#include <string>

// The vendible import text. Its send is its own: a long text goes out in several messages of whole lines.
class CSMImportVendibles final : public ClientMessage<CSMImportVendibles, 114>
{
public:
    // A text this long or longer is cut into chunks below it.
    static constexpr size_t kChunkLimit = 8192;

    explicit CSMImportVendibles(std::string text) : text(std::move(text)) {}
    auto Fields() const { return std::tie(text); }
    void Send() override;

    std::string text;
};

// The player's ship's skins. The visage id is not sent: writing the request tells the ships window which
// visage the coming skin list is for.
class CSMRequestSkins final : public ClientMessage<CSMRequestSkins, 141>
{
public:
    CSMRequestSkins(int32_t shipId, int16_t visageId) : shipId(shipId), visageId(visageId) {}
    void WritePayload(BufOut& out) const override;

    int32_t shipId;
    int16_t visageId;
};

// category -1 asks for every category.
class CSMgetstngoods final : public ClientMessage<CSMgetstngoods, 7>
{
public:
    CSMgetstngoods(int32_t baseId, int16_t category) : baseId(baseId), category(category) {}
    auto Fields() const { return std::tie(baseId, category); }

    int32_t baseId;
    int16_t category;
};

class CSMundock final : public ClientMessage<CSMundock, 9>
{
public:
    explicit CSMundock(int32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    int32_t baseId;
};

class CSMbuy final : public ClientMessage<CSMbuy, 11>
{
public:
    CSMbuy(int16_t itemTypeId, int32_t quantity) : itemTypeId(itemTypeId), quantity(quantity) {}
    auto Fields() const { return std::tie(itemTypeId, quantity); }

    int16_t itemTypeId;
    int32_t quantity;
};

class CSMsellreg final : public ClientMessage<CSMsellreg, 13>
{
public:
    CSMsellreg(int16_t itemTypeId, int32_t quantity) : itemTypeId(itemTypeId), quantity(quantity) {}
    auto Fields() const { return std::tie(itemTypeId, quantity); }

    int16_t itemTypeId;
    int32_t quantity;
};

class CSMgetstnships final : public ClientMessage<CSMgetstnships, 18>
{
public:
    explicit CSMgetstnships(int32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    int32_t baseId;
};

// itemCount: the low 16 bits of the number of items the client holds for the ship.
class CSMselectship final : public ClientMessage<CSMselectship, 19>
{
public:
    CSMselectship(int32_t shipId, int16_t itemCount) : shipId(shipId), itemCount(itemCount) {}
    auto Fields() const { return std::tie(shipId, itemCount); }

    int32_t shipId;
    int16_t itemCount;
};

// Codes: 0 name, 1 description, 2 to 4 docking, construction and management permissions (rank indexes as
// decimal text), 5 team base, 6 colony trading ("1" on, "0" off).
class CSMchangebase final : public ClientMessage<CSMchangebase, 25>
{
public:
    CSMchangebase(int32_t baseId, uint8_t code, std::string value)
        : baseId(baseId), code(code), value(std::move(value))
    {
    }
    auto Fields() const { return std::tie(baseId, code, value); }

    int32_t baseId;
    uint8_t code;
    std::string value;
};

// No payload.
class CSMgetvendlist final : public ClientMessage<CSMgetvendlist, 26>
{
};

class CSMsetvend final : public ClientMessage<CSMsetvend, 27>
{
public:
    CSMsetvend(int16_t itemTypeId, int64_t buyPrice, int64_t sellPrice, int32_t buyMaximum,
               int32_t sellMaximum, int32_t makeMaximum)
        : itemTypeId(itemTypeId), buyPrice(buyPrice), sellPrice(sellPrice), buyMaximum(buyMaximum),
          sellMaximum(sellMaximum), makeMaximum(makeMaximum)
    {
    }
    auto Fields() const
    {
        return std::tie(itemTypeId, buyPrice, sellPrice, buyMaximum, sellMaximum, makeMaximum);
    }

    int16_t itemTypeId;
    int64_t buyPrice;
    int64_t sellPrice;
    int32_t buyMaximum;
    int32_t sellMaximum;
    int32_t makeMaximum;
};

// amount: negative moves credits from the ship to the base, positive from the base to the ship.
class CSMxferfunds final : public ClientMessage<CSMxferfunds, 28>
{
public:
    CSMxferfunds(int32_t value, int32_t baseId, int64_t amount) : value(value), baseId(baseId), amount(amount)
    {
    }
    auto Fields() const { return std::tie(value, baseId, amount); }

    int32_t value;
    int32_t baseId;
    int64_t amount;
};

class CSMgetstnbboard final : public ClientMessage<CSMgetstnbboard, 29>
{
public:
    explicit CSMgetstnbboard(int32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    int32_t baseId;
};

class CSMnewbulletin final : public ClientMessage<CSMnewbulletin, 30>
{
public:
    CSMnewbulletin(int32_t value, int32_t credits, std::string text)
        : value(value), credits(credits), text(std::move(text))
    {
    }
    auto Fields() const { return std::tie(value, credits, text); }

    int32_t value;
    int32_t credits;
    std::string text;
};

class CSMgetconstruction final : public ClientMessage<CSMgetconstruction, 32>
{
public:
    explicit CSMgetconstruction(uint32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    uint32_t baseId;
};

// code 0 constructs (id: blueprint, count to build), 1 cancels and 2 pauses (id: construction, count 0).
class CSMconstructionorder final : public ClientMessage<CSMconstructionorder, 33>
{
public:
    CSMconstructionorder(uint32_t baseId, uint16_t code, int32_t id, int32_t count)
        : baseId(baseId), code(code), id(id), count(count)
    {
    }
    auto Fields() const { return std::tie(baseId, code, id, count); }

    uint32_t baseId;
    uint16_t code;
    int32_t id;
    int32_t count;
};

class CSMgettopplayers final : public ClientMessage<CSMgettopplayers, 39>
{
public:
    explicit CSMgettopplayers(uint16_t count) : count(count) {}
    auto Fields() const { return std::tie(count); }

    uint16_t count;
};

class CSMupdategoodsrecord final : public ClientMessage<CSMupdategoodsrecord, 42>
{
public:
    explicit CSMupdategoodsrecord(int32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    int32_t baseId;
};

class CSMgettopteams final : public ClientMessage<CSMgettopteams, 44>
{
public:
    explicit CSMgettopteams(uint16_t count) : count(count) {}
    auto Fields() const { return std::tie(count); }

    uint16_t count;
};

class CSMgetstnskillz final : public ClientMessage<CSMgetstnskillz, 54>
{
public:
    explicit CSMgetstnskillz(int32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    int32_t baseId;
};

// No payload.
class CSMsendcolonyinfo final : public ClientMessage<CSMsendcolonyinfo, 58>
{
};

class CSMsellship final : public ClientMessage<CSMsellship, 60>
{
public:
    explicit CSMsellship(int32_t shipId) : shipId(shipId) {}
    auto Fields() const { return std::tie(shipId); }

    int32_t shipId;
};

class CSMtowships final : public ClientMessage<CSMtowships, 68>
{
public:
    explicit CSMtowships(int32_t shipId) : shipId(shipId) {}
    auto Fields() const { return std::tie(shipId); }

    int32_t shipId;
};

class CSMgetblueprintdesc final : public ClientMessage<CSMgetblueprintdesc, 72>
{
public:
    explicit CSMgetblueprintdesc(uint16_t blueprintId) : blueprintId(blueprintId) {}
    auto Fields() const { return std::tie(blueprintId); }

    uint16_t blueprintId;
};

// No payload.
class CSMgettowableships final : public ClientMessage<CSMgettowableships, 76>
{
};

// No payload.
class CSMgetvenditems final : public ClientMessage<CSMgetvenditems, 78>
{
};

// No payload.
class CSMundotransaction final : public ClientMessage<CSMundotransaction, 80>
{
};

class CSMsetshipalias final : public ClientMessage<CSMsetshipalias, 84>
{
public:
    CSMsetshipalias(int32_t shipId, std::string alias) : shipId(shipId), alias(std::move(alias)) {}
    auto Fields() const { return std::tie(shipId, alias); }

    int32_t shipId;
    std::string alias;
};

// No payload.
class CSMRequestVendibleExport final : public ClientMessage<CSMRequestVendibleExport, 113>
{
};

class CSMgetconstructiondesc final : public ClientMessage<CSMgetconstructiondesc, 118>
{
public:
    explicit CSMgetconstructiondesc(uint32_t constructionId) : constructionId(constructionId) {}
    auto Fields() const { return std::tie(constructionId); }

    uint32_t constructionId;
};

// No payload.
class CSMFullServiceUse final : public ClientMessage<CSMFullServiceUse, 132>
{
};

// No payload.
class CSMFullServiceBuy final : public ClientMessage<CSMFullServiceBuy, 133>
{
};

// action 1 applies or tries the skin, 2 buys it.
class CSMSelectSkins final : public ClientMessage<CSMSelectSkins, 142>
{
public:
    CSMSelectSkins(int32_t shipId, std::string skinKey, int32_t action)
        : shipId(shipId), skinKey(std::move(skinKey)), action(action)
    {
    }
    auto Fields() const { return std::tie(shipId, skinKey, action); }

    int32_t shipId;
    std::string skinKey;
    int32_t action;
};

class CSMgettopdgsquads final : public ClientMessage<CSMgettopdgsquads, 157>
{
public:
    explicit CSMgettopdgsquads(uint16_t count) : count(count) {}
    auto Fields() const { return std::tie(count); }

    uint16_t count;
};
