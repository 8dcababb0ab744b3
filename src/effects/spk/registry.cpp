#include "effects/spk/registry.h"

namespace SPK
{

void Registerable::hold(Registerable* child)
{
    if (child != nullptr)
        ++child->holders_;
}

void Registerable::release(Registerable* child, bool destroyOrphan)
{
    if (child == nullptr || child->holders_ == 0)
        return;
    if (--child->holders_ == 0 && destroyOrphan && child->isRegistered() && child->isDestroyable())
        Registry::instance().destroy(child);
}

Registry& Registry::instance()
{
    // Never destroyed: the objects left at exit belong to scene nodes that may already be gone.
    static Registry* registry = new Registry;
    return *registry;
}

ID Registry::registerObject(Registerable* object)
{
    if (object == nullptr)
        return NO_ID;
    if (object->isRegistered())
        return object->id_;
    const ID id = nextId_++;
    if (nextId_ == NO_ID)
        nextId_ = 1;
    object->id_ = id;
    objects_.emplace(id, object);
    object->onRegister();
    return id;
}

void Registry::destroy(Registerable* object)
{
    if (object == nullptr || !object->isRegistered() || find(object->id_) != object)
        return;
    objects_.erase(object->id_);
    object->releaseChildren();
    const bool destroyable = object->isDestroyable();
    // The unregister hook may end the object's life (a scene node dropping its last reference), so the
    // id is cleared first and the object is not touched after it.
    object->id_ = NO_ID;
    object->onUnregister();
    if (destroyable)
        delete object;
}

void Registry::destroy(ID id)
{
    destroy(find(id));
}

Registerable* Registry::copy(const Registerable* object)
{
    if (object == nullptr || !object->isRegistered())
        return nullptr;
    Registerable* copied = object->clone();
    if (copied != nullptr)
        registerObject(copied);
    return copied;
}

Registerable* Registry::find(ID id) const
{
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
}

} // namespace SPK
