// The registry of window managers by class name. Server messages and windows find a manager when they
// need it (GetHandler) and skip their steps when it is missing or of another class.
#pragma once

#include "services/window_layout_file.h"
#include "core/sigslot.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The events LogicManager::BroadcastEvent sends.
enum : int32_t
{
    kLogicEventSetUp = 0,
    kLogicEventGuiCreated = 1,
    kLogicEventCharacterSelected = 2,
    kLogicEventServerGreeting = 3,
    kLogicEventBackToLogin = 4,
    kLogicEventExit = 5,
};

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

    // Events 2 and 3 apply the stored window layout, 4 and 5 save it.
    void OnLogicEvent(int32_t event) override;

    // The window layout: the stored rectangle of a dialog, (-1, -1, -1, -1) when none is stored.
    DialogRect GetStoredDialogRect(const std::string& dialogName) const;
    DialogLayout& GetDialogLayout() { return layout_; }
    // Places the built dialogs on their stored rectangles, and saves the layout, through what the client
    // application installs (nothing without it).
    void ApplyDialogLayout();
    void SaveDialogLayout();
    void SetDialogLayoutActions(std::function<void(LogicManager&)> apply,
                                std::function<void(LogicManager&)> save);

    // The handler under the name when it is of class T, else null; null without a logic manager.
    template <class T> static T* Find(const std::string& name)
    {
        LogicManager* manager = GetLogicManager();
        return manager != nullptr ? dynamic_cast<T*>(manager->GetHandler(name)) : nullptr;
    }

    // Set while the game-status reset hides the windows that hide on logout.
    bool IsBusy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }

    static LogicManager* GetLogicManager();
    // The process's logic manager (main thread; null removes it). Returns the one it replaces.
    static LogicManager* SetLogicManager(LogicManager* manager);

private:
    std::map<std::string, ILogicHandler*> handlers_;
    bool busy_ = false;
    DialogLayout layout_;
    std::function<void(LogicManager&)> applyLayout_;
    std::function<void(LogicManager&)> saveLayout_;
};
