// Holds an engine object's reference and drops it when the test ends.
#pragma once

#include <irrlicht.h>

#include <memory>

struct Dropper
{
    void operator()(irr::IReferenceCounted* object) const { object->drop(); }
};
template <class T> using Held = std::unique_ptr<T, Dropper>;
