// An object a test makes on its own: it never went through the registry, so it counts as properly removed.
#pragma once

template <class Kind> struct Loose : Kind
{
    Loose() { this->m_properlyRemoved = true; }
};
