// The station's construction tab as the server messages see it: it reads its own records from the payloads.
#pragma once

#include "services/logic_manager.h"

class BufIn;
class Item;

#include <cstdint>
#include <string>

namespace managers
{

class ConstructionManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ConstructionManager";

    // The manager when the logic manager holds one under kName; else null.
    static ConstructionManager* Find() { return LogicManager::Find<ConstructionManager>(kName); }

    // The readers of the construction messages: each reads the rest of its payload (throwing the reader's
    // texts when it is cut short).
    virtual void ReadBlueprint(BufIn& in) = 0;
    virtual void ReadConstruction(BufIn& in) = 0;
    virtual void ReadConstructionStatus(BufIn& in) = 0;
    // Shows the construction speed bonus of the factor.
    virtual void ReadBonusConstructionSpeed(double factor) = 0;
    // The player left the station: the tab resets and its construction data goes.
    virtual void ResetConstruction() = 0;

    // The cost text, the blueprint id and the leading text of a blueprint's description; shown with the
    // blueprint's own record when that blueprint is selected.
    virtual void ShowBlueprintDescription(const std::string& costText, int16_t blueprintId,
                                          const std::string& leadingText) = 0;
    // The item the tab keeps under a construction item id, or null when the id is not there or has no item.
    virtual Item* FindConstructionItem(int32_t itemId) = 0;
    // The description text of a construction item the tab holds.
    virtual void SetConstructionItemDescription(int32_t itemId, const std::string& description) = 0;
    // Shows the description of the selected construction item.
    virtual void ShowConstructionDescription() = 0;
    // Empties the blueprint map; UpdateBlueprintsList then rebuilds the blueprint table from it.
    virtual void ClearBlueprints() = 0;
    virtual void UpdateBlueprintsList() = 0;
};

} // namespace managers
