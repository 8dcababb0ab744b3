// The station's bulletin board as the server messages see it.
#pragma once

#include "services/logic_manager.h"

class BufIn;

namespace managers
{

class BulletinBoardManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "BulletinBoardManager";

    // The manager when the logic manager holds one under kName; else null.
    static BulletinBoardManager* Find() { return LogicManager::Find<BulletinBoardManager>(kName); }

    // Reads the whole bulletin-board payload (throwing the reader's texts when it is cut short).
    virtual void ReadBulletinBoard(BufIn& in) = 0;
};

} // namespace managers
