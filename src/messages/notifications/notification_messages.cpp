/*
 * Turns two server texts into interface entries: the export text opens its entry while it is read,
 * the notification waits for Action. Both widen their byte strings first and show nothing when
 * their manager is not found.
 */
#include "messages/notifications/notification_messages.h"

#include "core/wide_text_rules.h"
#include "managers/generic_entry_manager.h"
#include "managers/notifications_manager.h"
#include "net/server_globals.h"

namespace
{
constexpr const wchar_t* kExportCaption = L"Copy me to use in import and safekeeping.";
constexpr int32_t kExportLines = 15;
constexpr int32_t kExportWidth = 700;
constexpr int64_t kMillisecondsPerMinute = 60000;
} // namespace

SCMexportVendibles::SCMexportVendibles(BufIn& in)
{
    // Read before the manager is looked up, so the payload is consumed even when no entry can
    // open.
    const std::string text = in.ReadString();
    if (managers::GenericEntryManager* entry = managers::GenericEntryManager::Find())
        entry->OpenEntry(kExportCaption, WidenBytes(text), nullptr, "", kExportLines, kExportWidth);
}

SCMnotification::SCMnotification(BufIn& in)
{
    title = in.ReadString();
    text = in.ReadString();
    if ((ServerFeaturesLow.load(std::memory_order_relaxed) & kMillisecondsFeature) != 0)
    {
        kind = in.ReadUInt8();
        durationMs = in.ReadInt64();
    }
    else
    {
        kind = static_cast<uint8_t>(in.ReadInt32());
        // Widened to 64 bits before multiplying, since 32 bits would overflow above 35791 minutes;
        // 5 minutes become 300000 ms.
        durationMs = int64_t{in.ReadInt32()} * kMillisecondsPerMinute;
    }
}

void SCMnotification::Action()
{
    if (managers::NotificationsManager* notifications = managers::NotificationsManager::Find())
        notifications->AddNotification(WidenBytes(title), WidenBytes(text), kind, durationMs);
}
