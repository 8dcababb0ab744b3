// What the builders' tests on the engine's null driver share: a scratch data folder that is the working
// folder, the graphs on the device's scene, a graphics level to set, the custom materials, and the graphs
// built released (and their nodes flushed) at the end.
#pragma once

#include "core/process_values.h"
#include "model/objects/sob_services.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "visage/visage.h"
#include "visage/visage_scene_hooks.h"

#include "rendering/object_scene_graph.h"
#include "support/loose_object.h"
#include "support/null_device.h"
#include "support/temp_folder.h"
#include "support/tga_image.h"

#include <IFileSystem.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// An effect node double made as the effects make theirs (new, the maker holding the creation reference).
class PlainEffectNode : public irr::scene::ISceneNode
{
public:
    PlainEffectNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* scene) : ISceneNode(parent, scene, -1) {}
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

private:
    irr::core::aabbox3df box_;
};

inline constexpr const char* kTriangleObj = "v 0 0 0\nv 2 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

class VisageSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene_ = device.scene();
        device.device->getFileSystem()->changeWorkingDirectoryTo(folder.File("").c_str());
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return scene_; });
        SetObjectSceneRoot(nullptr);
        registry.RegisterAll(false);
        materials::SetCustomMaterials(&registry);
        savedLevel_ = GetSobServices().effectsDetailLevel;
        level_ = 0;
        GetSobServices().effectsDetailLevel = [] { return level_; };
        GetVisageEffectHooks() = {};
        GetTextureMapHooks() = {};
        savedDetail_ = DetailSettings;
        savedLagKiller_ = LagKiller;
        GameClock = 0;
    }
    void TearDown() override
    {
        for (uint32_t handle : built)
            ReleaseObjectSceneGraph(handle);
        DrainDeletedNodes();
        materials::SetCustomMaterials(nullptr);
        SetGraphSceneManager(nullptr);
        GetSobServices().effectsDetailLevel = savedLevel_;
        GetVisageEffectHooks() = {};
        GetTextureMapHooks() = {};
        DetailSettings = savedDetail_;
        LagKiller = savedLagKiller_;
        LoginState = kLoginStateDisconnected;
        GameClock = 0;
    }
    static void SetLevel(int32_t level) { level_ = level; }
    void Put(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(folder.File(path)).parent_path());
        WriteFile(folder.File(path), bytes);
    }
    void PutTexture(const std::string& path) const
    {
        Put(path, TgaBytes(2, 2, PatternWithAlpha([](uint32_t, uint32_t) { return 255; })));
    }
    // Keeps the graph for the tear-down; the graph's owner (a visage of the test) is forgotten.
    uint32_t Keep(uint32_t handle)
    {
        if (handle != kNoVisageGraph)
        {
            built.push_back(handle);
            if (GraphRecord* graph = FindGraphRecord(handle))
                graph->owner = nullptr;
        }
        return handle;
    }
    // The file name of a material layer's texture, empty for none.
    static std::string TextureName(const irr::video::SMaterial& material, irr::u32 layer)
    {
        const irr::video::ITexture* texture = material.getTexture(layer);
        return texture != nullptr ? std::filesystem::path(texture->getName().getPath().c_str()).filename().string()
                                  : "";
    }
    int32_t Type(int32_t custom) const { return registry.GetMaterialType(custom); }

    NullDevice device;
    TempFolder folder;
    materials::CustomMaterials registry{device.driver()};
    std::vector<uint32_t> built;

private:
    static inline irr::scene::ISceneManager* scene_ = nullptr;
    static inline int32_t level_ = 0;
    int32_t (*savedLevel_)() = nullptr;
    DetailSettingsRecord savedDetail_;
    LagKillerState savedLagKiller_;
};
