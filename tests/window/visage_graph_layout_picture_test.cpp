// One mesh in visage graphs fitted to objects of several sizes, drawn by the scene manager in a real window
// and compared with its stored picture: the record's texture and lighting flag applied by attachment, a
// colour track half way and a texture-scroll track at a fixed game clock.
#include "core/process_values.h"
#include "model/objects/solar_body.h"
#include "rendering/object_scene_graph.h"
#include "visage/visage.h"

#include "picture_reference.h"
#include "rendering/object_scene_graph.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// An orthographic view of this many units, one unit a pixel.
constexpr irr::u32 kWidth = 400;
constexpr irr::u32 kHeight = 200;
const irr::video::SColor kClear(255, 48, 0, 48);

constexpr uint32_t kFitModel = 0x1;
constexpr uint32_t kFitPerAxis = 0x8;
constexpr irr::s16 kLightingFlag = irr::video::EMF_LIGHTING;

// An object placed by the test; it never went through the registry.
struct PlacedPlanet : Planet
{
    PlacedPlanet(double x, double y, int16_t sizeX, int16_t sizeY)
    {
        m_properlyRemoved = true;
        m_x = x;
        m_y = y;
        m_size = sizeX;
        m_size2 = sizeY;
    }
};

// What a mesh kind's builder makes: an object graph with the cube mesh as its model, set up with the
// options; the node parameter record carries the checker texture and the lighting flag.
class CubeVisage : public Visage
{
public:
    CubeVisage(irr::scene::ISceneManager* scene, uint32_t options, bool lit)
        : m_scene(scene), m_options(options)
    {
        nodeParams.SetKind(1);
        nodeParams.Get()->textures = {{0, "Textures/Misc/checker.png"}};
        nodeParams.Get()->materialFlags = {{kLightingFlag, static_cast<int16_t>(lit ? 1 : 0)}};
    }

    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t) override
    {
        const uint32_t handle =
            CreateObjectSceneGraph(m_scene, m_scene->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags);
        irr::scene::IAnimatedMesh* mesh = m_scene->getMesh("Models/Misc/Cube.obj");
        EXPECT_NE(mesh, nullptr);
        if (mesh != nullptr)
            SetGraphRole5Node(handle, m_scene->addMeshSceneNode(mesh, nullptr));
        SetupNode(handle, sob, parentVisage, m_options);
        return handle;
    }

private:
    irr::scene::ISceneManager* m_scene;
    uint32_t m_options;
};

struct Shown
{
    std::unique_ptr<PlacedPlanet> planet;
    std::unique_ptr<CubeVisage> visage;
    uint32_t handle = kNoGraph;
};

bool IsClear(irr::video::SColor colour)
{
    return ChannelDistance(colour, kClear) <= 8;
}

// The run of drawn pixels through (x, y) along the row, or along the column.
irr::u32 DrawnWidth(const Frame& frame, irr::u32 x, irr::u32 y)
{
    irr::u32 left = x;
    irr::u32 right = x;
    while (left > 0 && !IsClear(frame.at(left - 1, y)))
        --left;
    while (right + 1 < frame.width && !IsClear(frame.at(right + 1, y)))
        ++right;
    return IsClear(frame.at(x, y)) ? 0 : right - left + 1;
}

irr::u32 DrawnHeight(const Frame& frame, irr::u32 x, irr::u32 y)
{
    irr::u32 top = y;
    irr::u32 bottom = y;
    while (top > 0 && !IsClear(frame.at(x, top - 1)))
        --top;
    while (bottom + 1 < frame.height && !IsClear(frame.at(x, bottom + 1)))
        ++bottom;
    return IsClear(frame.at(x, y)) ? 0 : bottom - top + 1;
}

// Where a point of the plane lands in the picture (y up in the scene, down in the picture).
irr::u32 PictureX(double x)
{
    return static_cast<irr::u32>(kWidth / 2 + x);
}
irr::u32 PictureY(double y)
{
    return static_cast<irr::u32>(kHeight / 2 - y);
}

} // namespace

TEST(VisageGraphLayoutPicture, FittedGraphsWithRecordTexturesAColourAndAScrollMatchTheReference)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    SetUpSceneGraphs();

    irr::scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -100}, {0, 0, 0});
    irr::core::matrix4 orthographic;
    orthographic.buildProjectionMatrixOrthoLH(kWidth, kHeight, 1.0f, 1000.0f);
    camera->setProjectionMatrix(orthographic, true);

    // The colour goes from black to orange over a second; the scroll moves half the texture a second.
    Visage::Animatrix colour;
    colour.flags = 0x0004;
    colour.duration = 1000;
    colour.colourFrom = 0xFF000000;
    colour.colourTo = 0xFFFF8000;
    Visage::Animatrix scroll;
    scroll.flags = 0x0100;
    scroll.textureScroll = {0.5, 0.0};

    struct Placement
    {
        double x, y;
        int16_t sizeX, sizeY;
        uint32_t options;
        bool lit;
        std::vector<Visage::Animatrix> tracks;
    };
    const Placement placements[] = {
        {-170, 30, 20, 20, kFitModel, false, {}},
        {-125, 30, 40, 40, kFitModel, false, {}},
        {-45, 30, 80, 80, kFitModel, true, {colour}},
        // The same size fitted per axis and uniformly: the uniform fit takes the tighter axis.
        {100, 30, 160, 40, kFitModel | kFitPerAxis, false, {scroll}},
        {100, -50, 160, 40, kFitModel, false, {}},
    };
    std::vector<Shown> shown;
    for (const Placement& p : placements)
    {
        Shown& s = shown.emplace_back();
        s.planet = std::make_unique<PlacedPlanet>(p.x, p.y, p.sizeX, p.sizeY);
        s.visage = std::make_unique<CubeVisage>(scene, p.options, p.lit);
        s.visage->animatrices = p.tracks;
        s.handle = s.visage->Attach(s.planet.get(), nullptr, kNoVisageGraph, -1);
        ASSERT_NE(s.handle, kNoGraph);
    }
    // Half way through the colour; a quarter of the texture scrolled.
    GameClock = 500;
    for (Shown& s : shown)
        s.visage->UpdateTransform(s.handle, s.planet.get());

    driver->beginScene(true, true, kClear);
    scene->drawAll();
    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    driver->endScene();
    ExpectMatchesReference(driver, frame, "visage_graph_layout");

    // The three uniform fits are squares of their sizes.
    for (int i = 0; i < 3; ++i)
    {
        const Placement& p = placements[i];
        const irr::u32 x = PictureX(p.x);
        const irr::u32 y = PictureY(p.y);
        EXPECT_NEAR(DrawnWidth(frame, x, y), p.sizeX, 1) << "size " << p.sizeX;
        EXPECT_NEAR(DrawnHeight(frame, x, y), p.sizeY, 1) << "size " << p.sizeX;
    }
    // Per axis the object's whole size; uniformly the square of its smaller side.
    EXPECT_NEAR(DrawnWidth(frame, PictureX(100), PictureY(30)), 160, 1);
    EXPECT_NEAR(DrawnHeight(frame, PictureX(100), PictureY(30)), 40, 1);
    EXPECT_NEAR(DrawnWidth(frame, PictureX(100), PictureY(-50)), 40, 1);
    EXPECT_NEAR(DrawnHeight(frame, PictureX(100), PictureY(-50)), 40, 1);

    // The lit cube shows the track's colour at f = 0.5 (0xFF7F4000) as its emissive colour, times the
    // checker's light cells (240 of 255): no light reaches it.
    const irr::video::SColor lightCell = frame.at(PictureX(-45 - 30), PictureY(30 + 30));
    EXPECT_LE(ChannelDistance(lightCell, irr::video::SColor(255, 119, 60, 0)), 3)
        << lightCell.getRed() << "," << lightCell.getGreen() << "," << lightCell.getBlue();

    // The checker has four cells a side. The scrolled rectangle's first cell shows the colour that the
    // unscrolled square's second cell has: the texture moved by a quarter.
    const auto cellOf = [&frame](double left, double top, double cellWidth, double cellHeight, int column)
    { return frame.at(PictureX(left + cellWidth * (column + 0.5)), PictureY(top - cellHeight * 0.5)); };
    const irr::video::SColor scrolledFirst = cellOf(20, 50, 40, 10, 0);
    const irr::video::SColor plainFirst = cellOf(80, -30, 10, 10, 0);
    const irr::video::SColor plainSecond = cellOf(80, -30, 10, 10, 1);
    EXPECT_GT(ChannelDistance(plainFirst, plainSecond), 100);
    EXPECT_LE(ChannelDistance(scrolledFirst, plainSecond), 3);

    for (const Shown& s : shown)
        ReleaseObjectSceneGraph(s.handle);
    DrainDeletedNodes();
    GameClock = 0;
    ClosePictureWindow(device);
}
