#include "app/services/logic_manager.h"

#include <vector>

namespace
{
LogicManager* currentLogicManager = nullptr;
}

LogicManager::~LogicManager()
{
    if (currentLogicManager == this)
        currentLogicManager = nullptr;
}

void LogicManager::RegisterHandler(const std::string& name, ILogicHandler* handler)
{
    handlers_[name] = handler;
}

void LogicManager::UnregisterHandler(const std::string& name, ILogicHandler* handler)
{
    auto found = handlers_.find(name);
    if (found != handlers_.end() && found->second == handler)
        handlers_.erase(found);
}

ILogicHandler* LogicManager::GetHandler(const std::string& name) const
{
    auto found = handlers_.find(name);
    return found != handlers_.end() ? found->second : nullptr;
}

void LogicManager::BroadcastEvent(int32_t event)
{
    OnLogicEvent(event);
    // A manager may register or remove others from its hook: walk a copy of the names and look each
    // one up again, so a removed manager is not called.
    std::vector<std::string> names;
    for (const auto& entry : handlers_)
        names.push_back(entry.first);
    for (const std::string& name : names)
        if (ILogicHandler* handler = GetHandler(name))
            handler->OnLogicEvent(event);
}

LogicManager* LogicManager::GetLogicManager()
{
    return currentLogicManager;
}

LogicManager* LogicManager::SetLogicManager(LogicManager* manager)
{
    LogicManager* previous = currentLogicManager;
    currentLogicManager = manager;
    return previous;
}
