// The list window that a server list opens.
#pragma once

#include "services/logic_manager.h"

class BufIn;

namespace managers
{

class GenericListSelectionManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "GenericListSelectionManager";

    // The manager when the logic manager holds one under kName; else null.
    static GenericListSelectionManager* Find() { return LogicManager::Find<GenericListSelectionManager>(kName); }

    // Reads the list (title, kind, id, rows) from its own copy of the payload; false when there is
    // nothing to show (an invite list while invites are ignored).
    virtual bool OnListSelection(BufIn& in) = 0;
    virtual void ShowList() = 0;
};

} // namespace managers
