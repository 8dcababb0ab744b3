// Small helpers for the engine's reference counting.
#pragma once

#include <IReferenceCounted.h>

#include <utility>

namespace qvgui
{

// Holds one reference for a scope: a widget whose handler may end in its own removal (a click that
// closes its dialog) keeps itself alive until the handler has returned.
class HeldReference
{
public:
    explicit HeldReference(const irr::IReferenceCounted* object) : Object(object) { Object->grab(); }
    ~HeldReference() { Object->drop(); }
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;

private:
    const irr::IReferenceCounted* Object;
};

// Owns one reference to an engine object: a copy grabs another, destruction drops its own. Made from a
// pointer it takes over the reference its creator returned (new, or an engine call named create...);
// grabbing() holds a further reference to an object that someone else owns.
template <class T> class EngineRef
{
public:
    EngineRef() noexcept = default;
    explicit EngineRef(T* created) noexcept : Object(created) {}
    static EngineRef grabbing(T* object) noexcept
    {
        if (object)
            object->grab();
        return EngineRef(object);
    }

    EngineRef(const EngineRef& other) noexcept : Object(other.Object)
    {
        if (Object)
            Object->grab();
    }
    EngineRef(EngineRef&& other) noexcept : Object(std::exchange(other.Object, nullptr)) {}
    // The old object is dropped after the new one is held, so assigning a holder of the same object is safe.
    EngineRef& operator=(EngineRef other) noexcept
    {
        std::swap(Object, other.Object);
        return *this;
    }
    ~EngineRef()
    {
        if (Object)
            Object->drop();
    }

    // Drops the object now (and takes over a newly created one, if given).
    void reset(T* created = nullptr) noexcept { *this = EngineRef(created); }

    T* get() const noexcept { return Object; }
    T* operator->() const noexcept { return Object; }
    T& operator*() const noexcept { return *Object; }
    explicit operator bool() const noexcept { return Object != nullptr; }

private:
    T* Object = nullptr;
};

// Stores a new referenced object in a field that holds one reference: the new one is grabbed before the
// old one is dropped, so storing the same object again is safe.
template <class T> void replaceHeld(T*& field, T* value)
{
    if (value)
        value->grab();
    if (field)
        field->drop();
    field = value;
}

} // namespace qvgui
