#include "messages/construction/construction_descriptions.h"

#include "core/number_text.h"
#include "core/numeric_locale.h"
#include "managers/construction_manager.h"
#include "net/server_globals.h"

#include <sstream>

namespace
{
// Reads count lines of "name: quantity".
void AppendMaterials(BufIn& in, int16_t count, std::ostringstream& text)
{
    for (int16_t i = 0; i < count; ++i)
    {
        const int64_t quantity = in.ReadInt64();
        const std::string name = in.ReadString();
        text << name << ": " << quantity << '\n';
    }
}
} // namespace

std::string BuildBlueprintCostText(BufIn& in, const std::locale& numbers)
{
    std::ostringstream text;
    text.imbue(numbers);
    AppendMaterials(in, in.ReadInt16(), text);
    text << '\n';
    if (const int16_t periodic = in.ReadInt16(); periodic != 0)
    {
        text << "Periodic Materials:\n";
        AppendMaterials(in, periodic, text);
        text << '\n';
    }
    const int64_t periodicCost = in.ReadInt64();
    text << "Misc. Details:\n";
    if (periodicCost != 0)
        text << "Periodic cost: " << periodicCost << '\n';
    if ((ServerFeaturesLow.load(std::memory_order_relaxed) & SCMblueprintdesc::kBonusFeature) != 0 &&
        in.ReadUInt8() == 0)
        text << "Construction Speed Bonuses have no effect\n";
    std::string result = text.str();
    if (result.find('*') != std::string::npos)
        result += "* Denotes no discount\n";
    return result;
}

SCMblueprintdesc::SCMblueprintdesc(BufIn& in) : costText(BuildBlueprintCostText(in, UserNumericLocale()))
{
    // The leading text is there only when more than the blueprint id follows.
    if (in.Remaining() > 2)
        leadingText = in.ReadString();
    blueprintId = in.ReadInt16();
}

void SCMblueprintdesc::Action()
{
    if (managers::ConstructionManager* construction = managers::ConstructionManager::Find())
        construction->ShowBlueprintDescription(costText, blueprintId, leadingText);
}

std::string ConstructionItemDescription(const Item& item, const std::string& first, const std::string& second)
{
    if (second.empty())
        return "...";
    std::string text;
    if (item.m_techLevel > 0)
        text += "Tech: " + std::to_string(item.m_techLevel) + "\n";
    text += first + "\n" + second + "\n";
    if (item.IsNeurobound())
        text += "[Neurobound]\n";
    text += "Weight: " + FormatThousands(item.GetModdedWeight()) + "\n";
    text += "Size: " + FormatThousands(item.GetModdedSize());
    return text;
}

SCMconstructiondesc::SCMconstructiondesc(BufIn& in) : itemId(in.ReadInt32())
{
    // Without the tab the rest stays unread: the message is too long.
    managers::ConstructionManager* construction = managers::ConstructionManager::Find();
    if (construction == nullptr)
        return;
    const Item* known = construction->FindConstructionItem(itemId);
    if (known == nullptr)
    {
        // An item the tab does not hold: whatever follows is passed over.
        in.Skip(in.Remaining());
        return;
    }
    // Read into a copy, so that a record cut short leaves the tab's item as it was.
    item.emplace(*known);
    if (item->m_rollChoices)
        item->m_rollChoices = std::make_shared<ModRollChoices>(*item->m_rollChoices);
    item->Unserialize(in);
    // The record's own id does not move the item away from the id the tab keeps it under.
    item->m_itemId = known->m_itemId;
    const std::string first = in.ReadString();
    const std::string second = in.ReadString();
    description = ConstructionItemDescription(*item, first, second);
}

void SCMconstructiondesc::Action()
{
    managers::ConstructionManager* construction = managers::ConstructionManager::Find();
    if (construction == nullptr || !item)
        return;
    Item* target = construction->FindConstructionItem(itemId);
    if (target == nullptr)
        return;
    // Copies of the item share its roll choices: they see the new ones.
    std::shared_ptr<ModRollChoices> shared = target->m_rollChoices;
    *target = *item;
    if (shared && target->m_rollChoices)
    {
        *shared = *target->m_rollChoices;
        target->m_rollChoices = shared;
    }
    construction->SetConstructionItemDescription(itemId, description);
    construction->ShowConstructionDescription();
}

void SCMclearblueprints::Action()
{
    if (managers::ConstructionManager* construction = managers::ConstructionManager::Find())
    {
        construction->ClearBlueprints();
        construction->UpdateBlueprintsList();
    }
}
