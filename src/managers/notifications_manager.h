// The notifications grid of the interface.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>

namespace managers
{

class NotificationsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "NotificationsManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static NotificationsManager* Find() { return LogicManager::Find<NotificationsManager>(kName); }

    // Shows a notification in the kind's style (a visible one of the same title is reused); a positive
    // duration in milliseconds makes it expire, 0 or less keeps it until it is closed.
    virtual void AddNotification(const std::wstring& title, const std::wstring& text, uint8_t kind,
                                 int64_t durationMs) = 0;
};

} // namespace managers
