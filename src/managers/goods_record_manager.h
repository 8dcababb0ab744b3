// The station's goods record window as the server messages see it.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class GoodsRecordManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "GoodsRecordManager";

    // The manager when the logic manager holds one under kName; else null.
    static GoodsRecordManager* Find() { return LogicManager::Find<GoodsRecordManager>(kName); }

    // Fills the goods record table from the process-wide goods records.
    virtual void PopulateGoodsTable() = 0;
};

} // namespace managers
