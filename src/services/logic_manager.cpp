/*
 * Maps class names to window managers it does not own and passes events to them. A broadcast goes
 * through the manager's own hook first, where some events apply or save the dialog layout through
 * installed callbacks, and then to the registered handlers. One process-wide pointer names the
 * manager that static lookups use.
 */
#include "services/logic_manager.h"

#include <vector>

namespace
{
LogicManager* currentLogicManager = nullptr;
}

LogicManager::~LogicManager()
{
    // Destroying a manager that was already replaced must leave its successor current.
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
    // A handler whose name was taken over by a later registration must not erase its successor.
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
    // Running first, this applies or saves the layout before the handlers see the event.
    OnLogicEvent(event);
    // A manager may register or remove others from its hook: walk a copy of the names and look each
    // one up again, so a removed manager is not called.
    std::vector<std::string> names;
    for (const auto& entry : handlers_)
        names.push_back(entry.first);
    // A handler registered under a new name during the walk misses this event, as its name is not
    // in the copy.
    for (const std::string& name : names)
        if (ILogicHandler* handler = GetHandler(name))
            handler->OnLogicEvent(event);
}

void LogicManager::OnLogicEvent(int32_t event)
{
    switch (event)
    {
    case kLogicEventCharacterSelected:
    case kLogicEventServerGreeting:
        ApplyDialogLayout();
        break;
    case kLogicEventBackToLogin:
    case kLogicEventExit:
        SaveDialogLayout();
        break;
    default:
        break;
    }
}

DialogRect LogicManager::GetStoredDialogRect(const std::string& dialogName) const
{
    auto found = layout_.dialogs.find(dialogName);
    // The default rectangle is all -1, for which IsStored() is false.
    return found != layout_.dialogs.end() ? found->second : DialogRect{};
}

void LogicManager::ApplyDialogLayout()
{
    if (applyLayout_)
        applyLayout_(*this);
}

void LogicManager::SaveDialogLayout()
{
    if (saveLayout_)
        saveLayout_(*this);
}

void LogicManager::SetDialogLayoutActions(std::function<void(LogicManager&)> apply,
                                          std::function<void(LogicManager&)> save)
{
    applyLayout_ = std::move(apply);
    saveLayout_ = std::move(save);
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
