// Fake visages and visage skins for the message tests, installed into the visage seams (the factory, reader,
// shares and cache of GetSobServices(), and the cache and skin entries of GetServerMessageHooks()) for the
// fake's lifetime. A fake visage reads its id (i32) as its record and counts its shares; a fake skin of
// kinds 1 to 4 reads one byte. The object a skin goes to is recorded (by default in the running message
// harness) as "skin <object id> <name>:<byte>" ("skin <id> none" for a removed skin). Declare it after the
// harness.
#pragma once

#include "messages/message_hooks.h"
#include "model/objects/sob_services.h"
#include "net/bufio.h"
#include "support/message_harness.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>

struct FakeVisage
{
    int32_t type = 0;
    int32_t id = 0;
    int shares = 1;
};

struct FakeSkin
{
    std::string name;
    int32_t kind = 0;
    uint8_t field = 0;
    bool released = false;
};

class FakeVisages
{
public:
    explicit FakeVisages(void (*record)(std::string) = &MessageHarness::RecordCall)
        : record_(record), savedServices_(GetSobServices()), savedHooks_(GetServerMessageHooks())
    {
        current_ = this;
        SobServices& services = GetSobServices();
        services.createVisage = [](int32_t type) { return Handle(Current().visages.emplace_back(FakeVisage{type})); };
        services.unserializeVisage = [](Visage& visage, BufIn& in) { Of(&visage).id = in.ReadInt32(); };
        services.visageId = [](const Visage& visage) { return Of(&visage).id; };
        services.findCachedVisage = [](int32_t id) -> Visage*
        {
            const auto found = Current().cache.find(id);
            return found != Current().cache.end() ? Handle(*found->second) : nullptr;
        };
        services.grabVisage = [](Visage* visage) { ++Of(visage).shares; };
        services.releaseVisage = [](Visage* visage) { --Of(visage).shares; };
        ServerMessageHooks& hooks = GetServerMessageHooks();
        hooks.registerCachedVisage = [](Visage& visage)
        {
            ++Of(&visage).shares;
            Current().cache[Of(&visage).id] = &Of(&visage);
        };
        hooks.createVisageSkin = [](const std::string& name, int32_t kind) -> VisageSkin*
        {
            if (kind < 1 || kind > 4)
                return nullptr;
            return Handle(Current().skins.emplace_back(FakeSkin{name, kind}));
        };
        hooks.readVisageSkinFields = [](VisageSkin& skin, BufIn& in) { Of(&skin).field = in.ReadUInt8(); };
        hooks.releaseVisageSkin = [](VisageSkin* skin) { Of(skin).released = true; };
        hooks.setVisageSkin = [](SpaceObject& object, VisageSkin* skin)
        {
            std::string what = "none";
            if (skin != nullptr)
                what = Of(skin).name + ":" + std::to_string(Of(skin).field);
            // The object keeps the skin (the fake's lists hold it for the test).
            Current().record_("skin " + std::to_string(object.m_id) + " " + what);
        };
    }
    ~FakeVisages()
    {
        GetSobServices() = savedServices_;
        GetServerMessageHooks() = savedHooks_;
        current_ = nullptr;
    }
    FakeVisages(const FakeVisages&) = delete;
    FakeVisages& operator=(const FakeVisages&) = delete;

    static FakeVisages& Current() { return *current_; }
    static FakeVisage& Of(const Visage* visage)
    {
        return *reinterpret_cast<FakeVisage*>(const_cast<Visage*>(visage));
    }
    static FakeSkin& Of(const VisageSkin* skin) { return *reinterpret_cast<FakeSkin*>(const_cast<VisageSkin*>(skin)); }
    static Visage* Handle(FakeVisage& visage) { return reinterpret_cast<Visage*>(&visage); }
    static VisageSkin* Handle(FakeSkin& skin) { return reinterpret_cast<VisageSkin*>(&skin); }

    // Every visage and skin made, in order (their addresses stay put).
    std::deque<FakeVisage> visages;
    std::deque<FakeSkin> skins;
    std::map<int32_t, FakeVisage*> cache;

private:
    static inline FakeVisages* current_ = nullptr;
    void (*record_)(std::string);
    SobServices savedServices_;
    ServerMessageHooks savedHooks_;
};
