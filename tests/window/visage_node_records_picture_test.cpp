// Engine nodes made from visage node records, drawn by the scene manager in a real window and compared with
// their stored picture: a light record lighting a sphere, a sky box record with the sample faces and a
// billboard text record in an interface font.
#include "visage/records/scene_node_params.h"

#include "picture_reference.h"

#include <gtest/gtest.h>

namespace
{

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;

// The six faces of sample sky box 1 in the record's order: top, bottom, left, right, front, back.
const char* const kSkyFaces[6] = {"test_skybox_1_top3.png",   "test_skybox_1_bottom4.png",
                                  "test_skybox_1_left2.png",  "test_skybox_1_right1.png",
                                  "test_skybox_1_front5.png", "test_skybox_1_back6.png"};

// A record of a kind with its creator's count, released when the test ends.
template <class Record> struct Held
{
    Held() : record(new Record) {}
    ~Held() { record->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Record* operator->() const { return record; }
    Record* record;
};

struct Average
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The mean colour of a box of the frame.
Average MeanOf(const Frame& frame, irr::u32 left, irr::u32 top, irr::u32 right, irr::u32 bottom)
{
    long sums[3] = {0, 0, 0};
    long count = 0;
    for (irr::u32 y = top; y < bottom; ++y)
        for (irr::u32 x = left; x < right; ++x)
        {
            const irr::video::SColor c = frame.at(x, y);
            sums[0] += c.getRed();
            sums[1] += c.getGreen();
            sums[2] += c.getBlue();
            ++count;
        }
    return {static_cast<int>(sums[0] / count), static_cast<int>(sums[1] / count),
            static_cast<int>(sums[2] / count)};
}

// How many pixels of a box have the text's colour.
int TextPixels(const Frame& frame, irr::u32 left, irr::u32 top, irr::u32 right, irr::u32 bottom)
{
    int count = 0;
    for (irr::u32 y = top; y < bottom; ++y)
        for (irr::u32 x = left; x < right; ++x)
        {
            const irr::video::SColor c = frame.at(x, y);
            count += c.getRed() > 200 && c.getGreen() > 160 && c.getBlue() < 110 ? 1 : 0;
        }
    return count;
}

} // namespace

TEST(VisageNodeRecordsPicture, ALightASkyBoxAndABillboardTextFromTheirRecordsMatchTheReference)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneNode* root = scene->getRootSceneNode();
    scene->addCameraSceneNode(root, {0, 0, -60}, {0, 0, 0});

    // A white sphere lit from the upper left by the light record alone: no ambient light.
    irr::scene::IAnimatedMesh* sphere = scene->getMesh("Models/Misc/sphere528.obj");
    ASSERT_NE(sphere, nullptr);
    irr::scene::IMeshSceneNode* ball = scene->addMeshSceneNode(sphere, root, -1, {0, 6, 0});
    ball->setScale({16, 16, 16});
    ball->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
    Held<IrrLightSceneNodeParams> light;
    light->position = {-60, 60, -60};
    light->radius = 400.0;
    light->diffuseColour = 0xFFFFFFFF;
    light->specularColour = 0;
    light->castShadows = 0;
    irr::scene::ILightSceneNode* lamp = light->CreateNode(scene);
    ASSERT_NE(lamp, nullptr);
    // The records make their nodes without a parent; a graph would take them in, the scene's root does here.
    root->addChild(lamp);
    EXPECT_EQ(lamp->getLightData().DiffuseColor.toSColor(), irr::video::SColor(0xFFFFFFFF));

    Held<IrrSkyboxSceneNodeParams> sky;
    for (int i = 0; i < 6; ++i)
        sky->faces[i] = kSkyFaces[i];
    irr::scene::ISceneNode* box = sky->CreateNode(scene, driver);
    ASSERT_NE(box, nullptr);
    root->addChild(box);

    irr::gui::IGUIFont* font = device->getGUIEnvironment()->getFont("UI/Fonts/largeBold.xml");
    ASSERT_NE(font, nullptr);
    Held<IrrBillboardTextSceneNodeParams> label;
    label->position = {0, -20, -20};
    label->text = "QUORVANE";
    label->topColour = 0xFFFFE060;
    label->bottomColour = 0xFFFFC040;
    label->textColour = 0xFFFFD050;
    irr::scene::IBillboardTextSceneNode* text = label->CreateNode(scene, font, {36, 6});
    ASSERT_NE(text, nullptr);
    root->addChild(text);

    driver->beginScene(true, true, irr::video::SColor(255, 255, 0, 255));
    scene->drawAll();
    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    driver->endScene();
    ExpectMatchesReference(driver, frame, "visage_node_records");

    // The camera looks along +z at the sky box's back face, the sample's teal one (40, 110, 120 tint).
    for (const Average& area : {MeanOf(frame, 0, 0, 60, 40), MeanOf(frame, 260, 0, 320, 40)})
    {
        EXPECT_GT(area.green, area.red + 25);
        EXPECT_GT(area.blue, area.red + 25);
    }
    // The sphere (centre near (160, 100), radius about 35) is lit on its upper left and black on its lower
    // right: the light record's node is the only light.
    const irr::video::SColor lit = frame.at(140, 80);
    const irr::video::SColor unlit = frame.at(180, 120);
    EXPECT_GT(lit.getRed(), 150);
    EXPECT_LE(ChannelDistance(lit, irr::video::SColor(255, lit.getRed(), lit.getRed(), lit.getRed())), 2);
    EXPECT_LT(unlit.getRed() + unlit.getGreen() + unlit.getBlue(), 30);
    // The text stands below the sphere in its colour, and nowhere else.
    EXPECT_GT(TextPixels(frame, 80, 185, 240, 220), 300);
    EXPECT_EQ(TextPixels(frame, 0, 0, kWidth, 180), 0);

    ClosePictureWindow(device);
}
