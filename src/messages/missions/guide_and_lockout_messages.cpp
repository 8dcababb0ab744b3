/*
 * Fills the content guide window and the lockout window straight from the payload, inside the
 * constructors, so neither message keeps anything for a later Action. Each looks its window up
 * first and leaves the payload unread without it. The guides are gathered in a local map and
 * handed over whole, whereas the lockouts are written into the window's own list and shown by one
 * refresh at the end.
 */
#include "messages/missions/guide_and_lockout_messages.h"

#include "managers/content_guide_manager.h"
#include "managers/lockout_manager.h"
#include "services/calendar_clock.h"

#include <algorithm>
#include <map>
#include <utility>

SCMguideList::SCMguideList(BufIn& in)
{
    managers::ContentGuideManager* window = managers::ContentGuideManager::Find();
    if (window == nullptr)
        return;
    const int16_t count = in.ReadInt16();
    if (count <= 0)
        return;
    // Collected apart from the window, so a payload that ends early and throws leaves the guides
    // shown before untouched.
    std::map<int32_t, ContentGuide> guides;
    for (int32_t position = 0; position < count; ++position)
    {
        ContentGuide guide;
        guide.title = in.ReadString();
        guide.text = in.ReadString();
        guide.wikiPage = in.ReadString();
        // The wire field is 32 bits wide and must be read whole to stay in step; only its low 16
        // bits are kept, so 70000 would become 4464.
        guide.minLevel = static_cast<int16_t>(in.ReadInt32());
        guide.maxLevel = static_cast<int16_t>(in.ReadInt32());
        guide.image = in.ReadString();
        guide.secondImage = in.ReadString();
        guide.extra = in.ReadInt16();
        // The key is the place in the message, 0 to count - 1, so the map keeps the server's order
        // and two guides with equal titles both stay.
        guides[position] = std::move(guide);
    }
    window->SetGuides(std::move(guides));
}

SCMlockoutlist::SCMlockoutlist(BufIn& in)
{
    managers::LockoutManager* window = managers::LockoutManager::Find();
    if (window == nullptr)
        return;
    // The message carries the full list, so lockouts it no longer names must go.
    window->lockouts.clear();
    const int64_t daily = in.ReadInt64();
    const int64_t weekly = in.ReadInt64();
    const int64_t now = CalendarSeconds();
    // A number of seconds left means something only together with the moment it was counted from,
    // so both resets share one clock reading.
    window->dailyReset = {daily, now};
    window->weeklyReset = {weekly, now};
    while (in.Remaining() > 0)
    {
        std::string name = in.ReadString();
        const int32_t remaining = in.ReadInt32();
        const uint8_t kind = in.ReadUInt8();
        const auto known = std::find_if(window->lockouts.begin(), window->lockouts.end(),
                                        [&name](const LockoutEntry& entry) { return entry.name == name; });
        // A repeated name overwrites the seconds alone; the clock reading and the kind stay those
        // of its first entry. "A" with 600 and kind 0, then "A" with 300 and kind 1, leaves one
        // entry with 300 that still counts as a galaxy.
        if (known != window->lockouts.end())
            known->remaining = remaining;
        else
            window->lockouts.push_back({std::move(name), remaining, CalendarSeconds(), kind == 0});
    }
    window->RefreshAll();
}
