// The construction tab's descriptions: "SC_blueprintdesc" (type 85: a blueprint's costs), type 136 (a
// construction item's record and texts) and "SC_clearblueprints" (type 94: forget every blueprint).
#pragma once

#include "model/items/item.h"
#include "net/sc_message.h"

#include <cstdint>
#include <locale>
#include <optional>
#include <string>

// The blueprint cost text: one line per material ("name: quantity"), an empty line, the periodic materials
// when there are any, "Misc. Details:" with the periodic cost, the bonus note and the discount note.
// Quantities and costs are grouped as the locale's numbers are.
std::string BuildBlueprintCostText(BufIn& in, const std::locale& numbers);

class SCMblueprintdesc : public SCmessage
{
public:
    static constexpr uint32_t kBonusFeature = 0x80;

    explicit SCMblueprintdesc(BufIn& in);
    // Hands the texts to the construction tab, when it is registered.
    void Action() override;

    std::string costText;
    std::string leadingText;
    int16_t blueprintId = 0;
};

class SCMconstructiondesc : public SCmessage
{
public:
    explicit SCMconstructiondesc(BufIn& in);
    // The tab's item takes the record read and its description; the tab shows the selected one.
    void Action() override;

    int32_t itemId = 0;
    // The item as the record describes it; none when the tab holds no item under the id (the rest of the
    // payload was passed over) or is missing.
    std::optional<Item> item;
    std::string description;
};

class SCMclearblueprints : public SCmessage
{
public:
    explicit SCMclearblueprints(BufIn&) {}
    void Action() override;
};

// The description of a construction item from the server's two texts ("..." when the second is empty).
std::string ConstructionItemDescription(const Item& item, const std::string& first,
                                        const std::string& second);
