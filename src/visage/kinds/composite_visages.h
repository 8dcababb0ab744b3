// Composite visages: a visage made of other visages, each part either carried inline (id 0) or named by
// its id and taken from the cache (a missing one is asked of the server and stands in as a plain visage).
#pragma once

#include "visage/visage.h"

#include <vector>

class CompVisage : public Visage
{
public:
    // Composites inside composites deeper than this are refused: the reader throws.
    static constexpr int kMaxNesting = 16;

    struct Part
    {
        // The id on the wire: 0 for an inline part, else the cached visage's (a placeholder keeps it).
        int32_t id = 0;
        VisageRef visage;
    };

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 6; }
    // Writes only the parts whose serializeMask has bit 0 (form 0) or bit 1 (any other form).
    virtual void SerializeFor(BufOut& out, int form) const;
    // Attaches every part again and nests their graphs under the composite's child container; a placeholder
    // part takes the cached visage once it has arrived.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    // The composite holds a share of every part.
    std::vector<Part> parts;

protected:
    void WriteComposite(BufOut& out, uint8_t partMask) const;
};

class CompLockCheck : public CompVisage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 18; }
    void SerializeFor(BufOut& out, int form) const override;

    uint8_t lockFlag = 0;
};

// The container of a player base's modules: placed on its partner while the base is attached.
class UserbaseContainer : public CompVisage
{
public:
    int32_t VisageType() const override { return 37; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
    void Animate(uint32_t handle, SpaceObject* sob) override;
};
