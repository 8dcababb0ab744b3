// Visages built by their builders, drawn by the scene manager in a real window and compared with their
// stored picture: an AI station and a drone of the sample declarations, a billboard, a cube and a composite
// of three cubes, every graph under the scene's root.
#include "model/objects/spaceship.h"
#include "model/objects/space_base.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/declarations/station_builders.h"
#include "visage/declarations/visage_factory.h"
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/node_kinds.h"
#include "visage/visage.h"

#include "picture_reference.h"
#include "rendering/object_scene_graph.h"
#include "support/loose_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One test builds five visage graphs in three ways: by calling a declaration builder directly, by
// a node visage's CreateSceneNode and by a composite's Attach. All of them answer with a graph
// handle, which Place uses to hang the graph's root in the scene. The scene manager source and the
// visage factory are process-wide and must be set before the first graph is built. They are
// cleared again before the window closes.
constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;

// This stands at namespace scope because the lambda given to SetGraphSceneManager captures nothing
// and can still read it.
irr::scene::ISceneManager* pictureScene = nullptr;

// Places a graph's root under the scene's root at the point.
void Place(uint32_t handle, const irr::core::vector3df& at)
{
    irr::scene::ISceneNode* root = GetGraphRootNode(handle);
    // A failure here leaves just Place, not the test that called it; ASSERT_NE also requires the
    // function to return void.
    ASSERT_NE(root, nullptr);
    root->setParent(pictureScene->getRootSceneNode());
    root->setPosition(at);
}

} // namespace

TEST(VisageBuildersPicture, StationsDronesAndNodeKindsMatchTheReference)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    pictureScene = device->getSceneManager();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    SetUpSceneGraphs();
    SetGraphSceneManager([] { return pictureScene; });
    VisageFactory factory([](const std::string&, const std::string&) {});
    factory.LoadDeclarations("./");
    SetVisageFactory(&factory);
    pictureScene->addCameraSceneNode(pictureScene->getRootSceneNode(), {0, 0, -120}, {0, 0, 0});
    // The light stands to the upper left on the camera's side, about 173 units from the origin and
    // so well within its radius of 600.
    pictureScene->addLightSceneNode(pictureScene->getRootSceneNode(), {-100, 100, -100},
                                    irr::video::SColorf(1.f, 1.f, 1.f), 600.f);
    pictureScene->setAmbientLight(irr::video::SColorf(0.3f, 0.3f, 0.3f));

    Loose<SpaceBase> station;
    station.m_size = 40;
    station.m_size2 = 40;
    std::vector<uint32_t> graphs;
    AiBaseIndexedVisageCreationCallback stations;
    IndexedVisage stationVisage(0);
    graphs.push_back(stations.BuildSceneGraph(stationVisage, &station, nullptr, kNoVisageGraph));
    Place(graphs.back(), {-45, 25, 0});
    DroneIndexedVisageCreationCallback drones;
    IndexedVisage droneVisage(0);
    // The drone's builder gets the station object too, so both graphs are built for the same 40 by
    // 40 object.
    graphs.push_back(drones.BuildSceneGraph(droneVisage, &station, nullptr, kNoVisageGraph));
    Place(graphs.back(), {45, 25, 0});

    Loose<Spaceship> ship;
    ship.m_size = 20;
    ship.m_size2 = 20;
    BillboardNodeVisage billboard;
    // The cast is unchecked and relies on a billboard visage holding this kind of record. The
    // colours are set before CreateSceneNode, which builds the node.
    auto* params = static_cast<IrrBillboardSceneNodeParams*>(billboard.nodeParams.Get());
    params->topColour = 0xFFFF8020;
    params->bottomColour = 0xFF2080FF;
    graphs.push_back(billboard.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1));
    Place(graphs.back(), {-50, -30, 0});
    CubeNodeVisage cube;
    graphs.push_back(cube.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1));
    Place(graphs.back(), {0, -30, 0});
    CompVisage composite;
    for (int i = 0; i < 3; ++i)
    {
        auto* part = new CubeNodeVisage();
        // The offsets run (-24, -12), (0, 0), (24, 12): a rising diagonal centred on the
        // composite's own origin.
        part->nodeParams.Get()->position = {static_cast<double>(i * 24 - 24), static_cast<double>(i * 12 - 12), 0.0};
        composite.parts.push_back({0, VisageRef(part)});
    }
    // This handle is not added to graphs, so the main node check below covers the station, the
    // drone, the billboard and the single cube.
    const uint32_t compositeHandle = composite.Attach(&ship, nullptr, kNoVisageGraph, -1);
    Place(compositeHandle, {50, -30, 0});
    for (uint32_t handle : graphs)
        ASSERT_NE(GetGraphMainNode(handle), nullptr);

    driver->beginScene(true, true, irr::video::SColor(255, 20, 20, 40));
    pictureScene->drawAll();
    // The pixels are read before endScene, since the back buffer's content is not guaranteed once
    // it has been presented.
    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    driver->endScene();
    ExpectMatchesReference(driver, frame, "visages_stations_nodes");

    // The factory is a local of this test and the scene belongs to the device, so both hooks are
    // cleared while their targets still exist.
    SetVisageFactory(nullptr);
    SetGraphSceneManager(nullptr);
    ClosePictureWindow(device);
}
