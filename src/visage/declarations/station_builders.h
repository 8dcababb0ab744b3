// The builders of AI stations, player bases and drones: one animated mesh with one texture, chosen by the
// visage's declaration index from the kind's table, placed with the declaration's rotation, scale and model
// offset; an AI station's glow map joins the bright pass.
#pragma once

#include "visage/indexed_visage_factory.h"
#include "visage/named_visage_factory.h"

#include <cstdint>
#include <string>

class DroneDeclaration;
class IndexedVisageSceneGraphFactory;

class GenericBaseIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage,
                             uint32_t parentHandle) override;
    // The folders in front of the declaration's texture and model names.
    virtual std::string TextureFolder() const = 0;
    virtual std::string ModelFolder() const = 0;
    // The declaration of the kind's table under the index, or null.
    virtual const DroneDeclaration* FindDeclaration(int16_t index) const = 0;

protected:
    // The shared build of a declaration (none: no graph).
    uint32_t BuildFrom(const DroneDeclaration* declaration, Visage& visage, SpaceObject* sob,
                       Visage* parentVisage) const;
};

class AiBaseIndexedVisageCreationCallback : public GenericBaseIndexedVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage,
                             uint32_t parentHandle) override;
    std::string TextureFolder() const override { return "Textures/AiBases/"; }
    std::string ModelFolder() const override { return "Models/AiBases/"; }
    const DroneDeclaration* FindDeclaration(int16_t index) const override;
};

class UserBaseIndexedVisageCreationCallback : public GenericBaseIndexedVisageCreationCallback
{
public:
    std::string TextureFolder() const override { return "Textures/UserBases/"; }
    std::string ModelFolder() const override { return "Models/UserBases/"; }
    const DroneDeclaration* FindDeclaration(int16_t index) const override;
};

class DroneIndexedVisageCreationCallback : public GenericBaseIndexedVisageCreationCallback
{
public:
    std::string TextureFolder() const override { return "Textures/Drones/"; }
    std::string ModelFolder() const override { return "Models/Drones/"; }
    const DroneDeclaration* FindDeclaration(int16_t index) const override;
};

// The named drone: the dronesNamed entry of the name it was last asked for, in the drones' folders, as
// "drone_animated_mesh" with the entry's rotation (not its scale) and model offset.
class DroneNamedVisageCreationCallback : public NameTakingCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage,
                             uint32_t parentHandle) override;
};

// Registers the builders that read the declarations in the two factories.
void RegisterDeclarationBuilders(IndexedVisageSceneGraphFactory& indexed, NamedVisageSceneGraphFactory& named);
