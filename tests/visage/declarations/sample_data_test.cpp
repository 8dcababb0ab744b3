// The data folder's own sample: every mesh and texture its game_data files name loads through the engine
// from the mounted data folder, the animated hulls move between their frames, and every file that
// tools/make-visage-data writes loads; every particle system of the sample emits.
#include "visage/declarations/visage_factory.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

struct Named
{
    std::vector<std::string> meshes;
    std::vector<std::string> textures;

    void Mesh(const std::string& folder, const std::string& name)
    {
        if (!name.empty())
            meshes.push_back(folder + name);
    }
    void Texture(const std::string& folder, const std::string& name)
    {
        if (!name.empty())
            textures.push_back(folder + name);
    }
    void Hull(const std::string& kind, const DroneModelSet& set)
    {
        Mesh("Models/" + kind + "/", set.model);
        Texture("Textures/" + kind + "/", set.texture);
        Texture("Textures/" + kind + "/", set.glow_texture);
    }
};

// What the declarations name, as paths below the data folder, by the folders their builders use.
Named NamedFiles(const VisageFactory& factory)
{
    Named named;
    for (const auto& [index, ship] : factory.Ships())
    {
        for (const ShipModelSet* set : {&ship.hull, &ship.combat, &ship.travel})
        {
            named.Mesh("Models/Ships/", set->model);
            named.Mesh("Models/Ships/", set->anim);
            named.Texture("Textures/Ships/", set->texture);
            named.Texture("Textures/Ships/", set->speculartexture);
        }
        named.Texture("Textures/Ships/", ship.glowmap);
        for (const std::string& texture : ship.environmentBufferTextures)
            named.Texture("Textures/Environment Maps/", texture);
    }
    for (const auto& [index, planet] : factory.Planets())
    {
        named.Mesh("", planet.model);
        for (const std::string* texture : {&planet.texture, &planet.glowmap, &planet.specular, &planet.bump})
            named.Texture("Textures/Planets/", *texture);
        named.Texture("Textures/Planets/Clouds/", planet.atmosphere);
    }
    for (const auto& [index, base] : factory.AiBases())
        named.Hull("AiBases", base.hull);
    for (const auto& [index, base] : factory.UserBases())
        named.Hull("UserBases", base.hull);
    for (const auto& [index, drone] : factory.Drones())
        named.Hull("Drones", drone.hull);
    for (const auto& [name, drone] : factory.NamedDrones())
        named.Hull("Drones", drone.hull);
    for (const auto& [index, sun] : factory.Suns())
    {
        named.Texture("Textures/Suns/", sun.texture);
        named.Texture("Textures/Suns/", sun.coronatexture);
    }
    for (const auto& [index, wormhole] : factory.Wormholes())
        named.Texture("Textures/Wormholes/", wormhole.texture);
    for (const auto& [name, id] : factory.ParticleSystemIds())
        named.Texture("", factory.FindDeclaration(name)->atlasTexture);
    return named;
}

std::vector<irr::core::vector3df> Positions(irr::scene::IMesh* mesh)
{
    std::vector<irr::core::vector3df> positions;
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        for (irr::u32 v = 0; v < mesh->getMeshBuffer(b)->getVertexCount(); ++v)
            positions.push_back(mesh->getMeshBuffer(b)->getPosition(v));
    return positions;
}

irr::u32 Triangles(irr::scene::IMesh* mesh)
{
    irr::u32 triangles = 0;
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        triangles += mesh->getMeshBuffer(b)->getIndexCount() / 3;
    return triangles;
}

// The largest distance a vertex moved between two frames of the mesh.
float LargestMove(irr::scene::IAnimatedMesh* mesh, irr::s32 from, irr::s32 to)
{
    const std::vector<irr::core::vector3df> before = Positions(mesh->getMesh(from));
    const std::vector<irr::core::vector3df> after = Positions(mesh->getMesh(to));
    float largest = 0.0f;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        largest = std::max(largest, before[i].getDistanceFrom(after[i]));
    return largest;
}

class SampleVisageData : public testing::Test
{
protected:
    SampleVisageData() { EXPECT_TRUE(device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR)); }

    // A mesh of the data folder, checked to have triangles; null when it does not load.
    irr::scene::IAnimatedMesh* LoadMesh(const std::string& path)
    {
        irr::scene::IAnimatedMesh* mesh = device.scene()->getMesh(path.c_str());
        EXPECT_NE(mesh, nullptr) << path;
        if (mesh != nullptr)
        {
            const irr::u32 triangles = Triangles(mesh->getMesh(0));
            // The interface's meshes are flat quads; every other sample mesh has a body.
            EXPECT_GE(triangles, path.starts_with("Models/UI/") ? 2u : 12u) << path;
            EXPECT_LE(triangles, 600u) << path << ": sample meshes stay small";
        }
        return mesh;
    }
    void ExpectTextureLoads(const std::string& path)
    {
        EXPECT_NE(device.driver()->getTexture(path.c_str()), nullptr) << path;
        // The null driver's textures have no size: the image tells it.
        irr::video::IImage* image = device.driver()->createImageFromFile(path.c_str());
        ASSERT_NE(image, nullptr) << path;
        const irr::core::dimension2du size = image->getDimension();
        image->drop();
        // Small sprites (particles, ribbons) are 32 wide; nothing of the samples needs more than 256.
        EXPECT_TRUE(size.Width >= 32 && size.Width <= 256 && size.Height >= 32 && size.Height <= 256)
            << path << " is " << size.Width << "x" << size.Height;
    }

    NullDevice device;
};

TEST_F(SampleVisageData, EveryMeshAndTextureTheGameDataNamesLoadsAndTheAnimatedHullsMove)
{
    VisageFactory factory([](const std::string& caption, const std::string& text)
                          { ADD_FAILURE() << caption << ": " << text; });
    factory.LoadDeclarations(std::string(QV_DATA_DIR) + "/");
    const Named named = NamedFiles(factory);
    // Every file of the sample is there: a declaration table left empty would pass unseen.
    for (size_t count :
         {factory.Ships().size(), factory.Planets().size(), factory.AiBases().size(),
          factory.UserBases().size(), factory.Drones().size(), factory.NamedDrones().size(),
          factory.Suns().size(), factory.Wormholes().size(), factory.ParticleSystemIds().size()})
        EXPECT_GT(count, 0u);

    int animated = 0;
    for (const std::string& path : named.meshes)
    {
        irr::scene::IAnimatedMesh* mesh = LoadMesh(path);
        if (mesh == nullptr || !path.ends_with(".b3d"))
            continue;
        ++animated;
        EXPECT_EQ(mesh->getMeshType(), irr::scene::EAMT_SKINNED) << path;
        EXPECT_GT(mesh->getFrameCount(), 1u) << path;
        // A bone turns its part: some vertex moves by more than a unit half way through.
        EXPECT_GT(LargestMove(mesh, 0, static_cast<irr::s32>(mesh->getFrameCount() / 2)), 1.0f) << path;
    }
    EXPECT_GE(animated, 2) << "the animated hull and the animated drone";
    for (const std::string& path : named.textures)
        ExpectTextureLoads(path);
}

TEST_F(SampleVisageData, EveryGeneratedMeshAndTextureLoads)
{
    int meshes = 0;
    int textures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(QV_DATA_DIR) / "Models"))
        // A mesh's material library is read with the mesh.
        if (entry.is_regular_file() && entry.path().extension() != ".mtl")
        {
            ++meshes;
            LoadMesh(std::filesystem::relative(entry.path(), QV_DATA_DIR).string());
        }
    // Beside the images: the text files that list an animation's frames.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(QV_DATA_DIR) / "Textures"))
        if (entry.is_regular_file() && entry.path().extension() != ".txt")
        {
            ++textures;
            ExpectTextureLoads(std::filesystem::relative(entry.path(), QV_DATA_DIR).string());
        }
    EXPECT_GE(meshes, 11);
    // The six faces of the sky box among them.
    EXPECT_GE(textures, 30);
}

// An emitter whose tank is 0 gives no particle at all, whatever its rate: every system of the sample,
// inherited settings included, has particles to give (-1 without limit, or a count).
TEST(SampleParticleSystems, EverySystemHasParticlesToGive)
{
    VisageFactory factory([](const std::string& caption, const std::string& text)
                          { ADD_FAILURE() << caption << ": " << text; });
    factory.LoadDeclarations(std::string(QV_DATA_DIR) + "/");
    ASSERT_FALSE(factory.ParticleSystemIds().empty());
    for (const auto& [name, id] : factory.ParticleSystemIds())
    {
        const ParticleSystemDefinition* definition = factory.FindDeclaration(name);
        ASSERT_NE(definition, nullptr) << name;
        EXPECT_NE(definition->tank, 0.0f) << name;
        EXPECT_GT(definition->max_quantity, 0.0f) << name;
    }
}

} // namespace
