// The space object a new-object message creates for its type byte.
#pragma once

#include "model/objects/space_object.h"

#include <cstdint>
#include <memory>

// A fresh object of the kind the type names, with its default values; null for a type that names no kind.
// An object that never reaches the registry must be marked m_properlyRemoved before it is deleted.
std::unique_ptr<SpaceObject> CreateSobOfType(int32_t type);
