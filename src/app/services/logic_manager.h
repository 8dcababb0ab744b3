// The registry of window managers by class name. Server messages and windows find a manager when they
// need it (GetHandler) and skip their steps when it is missing or of another class.
#pragma once

#include "core/sigslot.h"

#include <cstdint>
#include <map>
#include <string>

// Base of the client's window managers: a slot holder with a lock and an event hook.
class ILogicHandler : public sigslot::has_slots<>
{
public:
    ILogicHandler() = default;
    virtual ~ILogicHandler() = default;
    virtual void Lock() {}
    virtual void Unlock() {}
    // Events broadcast to every manager (for example 3: apply the saved window layout).
    virtual void OnLogicEvent(int32_t /*event*/) {}
};

class LogicManager : public ILogicHandler
{
public:
    LogicManager() = default;
    ~LogicManager() override;
    LogicManager(const LogicManager&) = delete;
    LogicManager& operator=(const LogicManager&) = delete;

    // The manager is not owned: it unregisters itself before it goes away. A second registration under
    // a name replaces the first.
    void RegisterHandler(const std::string& name, ILogicHandler* handler);
    // Removes the name only while it still names this handler.
    void UnregisterHandler(const std::string& name, ILogicHandler* handler);
    ILogicHandler* GetHandler(const std::string& name) const;
    // OnLogicEvent on this manager, then on every registered one in name order.
    void BroadcastEvent(int32_t event);

    // The handler under the name when it is of class T, else null; null without a logic manager.
    template <class T> static T* Find(const std::string& name)
    {
        LogicManager* manager = GetLogicManager();
        return manager != nullptr ? dynamic_cast<T*>(manager->GetHandler(name)) : nullptr;
    }

    static LogicManager* GetLogicManager();
    // The process's logic manager (main thread; null removes it). Returns the one it replaces.
    static LogicManager* SetLogicManager(LogicManager* manager);

private:
    std::map<std::string, ILogicHandler*> handlers_;
};
