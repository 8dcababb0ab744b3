#include "messages/visages/visage_messages.h"

#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "model/objects/multi_sob.h"
#include "model/objects/sob_services.h"

namespace
{
SpaceObject* FindInViewOrDeparted(int32_t id)
{
    for (SobMap* registry : {&sobs, &detachedSobs})
        if (const auto found = registry->find(id); found != registry->end() && found->second != nullptr)
            return found->second;
    return nullptr;
}

// The visage of the message's id as the cache holds it: the cached one when there is one (the message's
// own is given back), else the message's, which the cache then keeps too.
VisageShare CachedShare(VisageShare read)
{
    const SobServices& services = GetSobServices();
    const int32_t id = services.visageId != nullptr ? services.visageId(*read) : 0;
    Visage* cached = services.findCachedVisage != nullptr ? services.findCachedVisage(id) : nullptr;
    if (cached != nullptr && cached != read.get())
    {
        read.reset();
        if (services.grabVisage != nullptr)
            services.grabVisage(cached);
        return VisageShare(cached);
    }
    if (const auto registerCached = GetServerMessageHooks().registerCachedVisage)
        registerCached(*read);
    return read;
}
} // namespace

SCMvisage::SCMvisage(BufIn& in)
{
    objectId_ = in.ReadInt32();
    // Read signed, as every visage kind byte: 0xFF is the unknown kind -1.
    const int8_t type = in.ReadInt8();
    const SobServices& services = GetSobServices();
    if (services.createVisage == nullptr || services.unserializeVisage == nullptr)
        return;
    visage_.reset(services.createVisage(type));
    if (visage_ != nullptr)
        services.unserializeVisage(*visage_, in);
}

void SCMvisage::Action()
{
    if (visage_ == nullptr)
        return;
    VisageShare share = CachedShare(std::move(visage_));
    if (objectId_ == 0)
        return;
    SpaceObject* object = FindInViewOrDeparted(objectId_);
    if (object == nullptr)
        return;
    // The object takes the share unless it holds this visage already.
    if (object->GetVisage() != share.get())
        object->SetVisage(share.release());
    object->VisageChanged(true, false);
}

SCMmultinewsob::SCMmultinewsob(BufIn& in) : volley_(ReadMultiSob(in, &sobs)) {}

SCMmultinewsob::~SCMmultinewsob() = default;

void SCMmultinewsob::Action()
{
    if (volley_ == nullptr)
        return;
    while (std::unique_ptr<SpaceObject> projectile = volley_->Next())
    {
        projectile->SetRegistry(&sobs);
        addSob(projectile.release());
    }
}
