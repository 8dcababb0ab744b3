// Small helpers for the engine's reference counting.
#pragma once

#include <IReferenceCounted.h>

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
