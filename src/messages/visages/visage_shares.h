// What the visage and skin messages hold of the visages while they read: a share of a visage or a whole
// skin, given back to the visages when the holder goes without handing it on.
#pragma once

#include <memory>

class Visage;
class VisageSkin;

struct VisageShareRelease
{
    void operator()(Visage* visage) const;
};
using VisageShare = std::unique_ptr<Visage, VisageShareRelease>;

struct VisageSkinRelease
{
    void operator()(VisageSkin* skin) const;
};
using OwnedVisageSkin = std::unique_ptr<VisageSkin, VisageSkinRelease>;
