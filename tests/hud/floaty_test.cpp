// Floaties: the edge of the container (keys, points, wrapping), the spreading of overlapping keys, which
// objects get one by kind and setting, and the frame's layout placing an off-screen object on the edge.
#include "core/config.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "hud/floaty_container.h"
#include "hud/floaty_edge.h"
#include "model/objects/sob_services.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"

#include "gui/widget_fixtures.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

using qvgui::FloatyEdge;

namespace
{

// A container of 1050 by 650 at the screen's origin: V = 600, U = 1000, E = 3200.
const FloatyEdge kEdge{0, 0, 1050, 650, 650};

TEST(FloatyEdgeTest, KeysPointsAndWrapping)
{
    EXPECT_FLOAT_EQ(kEdge.length(), 3200.0f);
    struct Direction
    {
        float x, y, key;
    };
    // From the centre (525, 325): left, up, right and down leave through the four sides.
    const Direction directions[] = {{-500, 325, 300}, {525, -900, 1100}, {2000, 325, 1900}, {525, 2000, 2700}};
    for (const Direction& d : directions)
        EXPECT_FLOAT_EQ(kEdge.keyToward(525, 325, d.x, d.y), d.key) << d.x << "," << d.y;

    // Points in the floaties' convention, y up: the corners of the rectangle of centres.
    float x = 0, y = 0;
    kEdge.pointOf(0, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(25.0f, 25.0f));
    kEdge.pointOf(600, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(25.0f, 625.0f));
    kEdge.pointOf(1100, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(525.0f, 625.0f));
    kEdge.pointOf(2700, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(525.0f, 25.0f));

    float key = -10;
    EXPECT_TRUE(qvgui::WrapEdgeKey(key, 1000));
    EXPECT_FLOAT_EQ(key, 990);
    key = 1010;
    EXPECT_TRUE(qvgui::WrapEdgeKey(key, 1000));
    EXPECT_FLOAT_EQ(key, 10);
    key = 3e9f;
    EXPECT_FALSE(qvgui::WrapEdgeKey(key, 1000));
    key = 5;
    EXPECT_FALSE(qvgui::WrapEdgeKey(key, 0)) << "an edge without length places nothing";
}

TEST(FloatyEdgeTest, WrappingAKeyOneLengthOutGivesTheRemaindersKey)
{
    // Keys just past either end take one step; the remainder is the plain form for every key.
    const auto byRemainder = [](float key, float length)
    {
        if (key < 0 || key > length)
        {
            key = std::fmod(key, length);
            if (key < 0)
                key += length;
        }
        return key;
    };
    std::mt19937 random(7);
    for (const float length : {2040.0f, 3200.0f, 0.75f, 1e7f})
    {
        std::vector<float> keys = {-length, length, 2 * length, -2 * length, -0.0f, 0.0f, 1e-30f, -1e-30f};
        for (const float edge : {-length, length, 2 * length})
            for (const float toward : {-3e38f, 3e38f})
                keys.push_back(std::nextafter(edge, toward));
        std::uniform_real_distribution<float> anywhere(-3 * length, 3 * length);
        for (int i = 0; i < 2000; ++i)
            keys.push_back(anywhere(random));
        for (const float key : keys)
        {
            float wrapped = key;
            if (!qvgui::WrapEdgeKey(wrapped, length))
                continue;
            EXPECT_EQ(std::bit_cast<uint32_t>(wrapped), std::bit_cast<uint32_t>(byRemainder(key, length)))
                << "key " << key << " on an edge of " << length;
        }
    }
}

TEST(FloatyEdgeTest, OverlappingKeysSpreadAroundTheirMean)
{
    std::vector<float> two{100, 120, 900};
    qvgui::SpreadFloatyKeys(two, 3200);
    EXPECT_FLOAT_EQ(two[0], 85);
    EXPECT_FLOAT_EQ(two[1], 135);
    EXPECT_FLOAT_EQ(two[2], 900) << "a key far from the others stays";

    // 10, 20 and E - 10 form one group across the start, 50 apart around the mean of 10, 20 and -10.
    std::vector<float> across{10, 20, 3190};
    qvgui::SpreadFloatyKeys(across, 3200);
    const float mean = 20.0f / 3.0f;
    EXPECT_FLOAT_EQ(across[2], mean - 50);
    EXPECT_FLOAT_EQ(across[0], mean);
    EXPECT_FLOAT_EQ(across[1], mean + 50);
    float wrapped = across[2];
    ASSERT_TRUE(qvgui::WrapEdgeKey(wrapped, 3200));
    EXPECT_FLOAT_EQ(wrapped, 3200 + mean - 50);
}

// The spreading step by step as the layout describes it, written plainly: the fast form must give the
// same keys to the last bit.
void SpreadPlainly(std::vector<float>& keys, float length, float width)
{
    for (size_t o = 0; o < keys.size(); ++o)
    {
        std::vector<std::pair<float, size_t>> group{{keys[o], o}};
        float centre = keys[o];
        float sum = keys[o];
        for (size_t j = 0; j < keys.size(); ++j)
        {
            if (j == o)
                continue;
            const float r = ((static_cast<float>(group.size()) - 1) * 0.5f + 1) * width;
            const float d = centre - keys[j];
            float joined = 0;
            if (r > std::fabs(d))
                joined = keys[j];
            else if (r > std::fabs(d - length))
                joined = keys[j] + length;
            else if (r > std::fabs(d + length))
                joined = keys[j] - length;
            else
                continue;
            group.emplace_back(joined, j);
            sum += joined;
            centre = sum / static_cast<float>(group.size());
        }
        if (group.size() < 2)
            continue;
        std::sort(group.begin(), group.end());
        float s = centre - static_cast<float>(group.size() - 1) * 0.5f * width;
        for (const auto& member : group)
        {
            keys[member.second] = s;
            s += width;
        }
    }
}

// The comparisons run with the spreading's four-key scan and with its eight-key scan, where the processor
// has that.
class FloatySpreadingTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (qvgui::UseFloatyWideScanForTests(GetParam()) != GetParam())
            GTEST_SKIP() << "the processor has no eight-key scan";
    }
    void TearDown() override { qvgui::UseFloatyWideScanForTests(true); }
};
INSTANTIATE_TEST_SUITE_P(Scans, FloatySpreadingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Eight" : "Four"; });

TEST_P(FloatySpreadingTest, SpreadingGivesTheKeysOfThePlainSteps)
{
    std::mt19937 random(11);
    struct Case
    {
        float length;
        size_t most; // entries
        float low, high; // key range: beyond the edge, crowded around its start, or many times its length
    };
    const Case cases[] = {{3200, 12, 0, 3200}, {500, 40, -100, 600}, {2040, 200, 0, 2040}, {300, 60, 0, 300}};
    for (const Case& c : cases)
        for (int round = 0; round < 200; ++round)
        {
            std::uniform_real_distribution<float> spread(c.low, c.high);
            std::vector<float> keys(random() % (c.most + 1));
            for (float& key : keys)
                // Some keys on whole tens so that equal keys and exact distances of 50 come up.
                key = random() % 3 == 0 ? std::round(spread(random) / 10) * 10 : spread(random);
            if (keys.size() > 2 && round % 7 == 0)
                keys[1] = -0.0f, keys[2] = 0.0f;
            // Twice, as frames that repeat their keys, then on an edge a width longer.
            for (const float length : {c.length, c.length, c.length + 50})
            {
                std::vector<float> expected = keys;
                SpreadPlainly(expected, length, 50);
                std::vector<float> spreadKeys = keys;
                qvgui::SpreadFloatyKeys(spreadKeys, length, 50);
                ASSERT_EQ(spreadKeys.size(), expected.size());
                for (size_t i = 0; i < keys.size(); ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(spreadKeys[i] + 0.0f),
                              std::bit_cast<uint32_t>(expected[i] + 0.0f))
                        << "length " << length << ", round " << round << ", entry " << i << " of " << keys.size();
            }
        }
}

TEST_P(FloatySpreadingTest, SpreadingOfTheGamesKeysGivesTheKeysOfThePlainSteps)
{
    // Keys as the layout makes them: objects in every direction around the player, on containers of
    // common screen sizes, from a few floaties to more than the edge holds.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> angle(0, 6.2831853f);
    const FloatyEdge edges[] = {{0, 0, 640, 480, 480}, {0, 0, 1050, 650, 650}, {0, 40, 1920, 1080, 1080}};
    for (const FloatyEdge& edge : edges)
        for (const size_t count : {3u, 20u, 60u, 200u})
            for (int round = 0; round < 20; ++round)
            {
                const float centreX = static_cast<float>(edge.left + edge.right) / 2;
                const float centreY = static_cast<float>(edge.top + edge.bottom) / 2;
                std::vector<float> keys;
                for (size_t i = 0; i < count; ++i)
                {
                    // A quarter of the objects in one of a few directions: fleets seen along one line.
                    const float a = i % 4 == 0 ? static_cast<float>(random() % 3) : angle(random);
                    keys.push_back(edge.keyToward(centreX, centreY, centreX + 5000 * std::cos(a),
                                                  centreY - 5000 * std::sin(a)));
                }
                std::vector<float> expected = keys;
                SpreadPlainly(expected, edge.length(), 50);
                qvgui::SpreadFloatyKeys(keys, edge.length(), 50);
                for (size_t i = 0; i < keys.size(); ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(keys[i] + 0.0f), std::bit_cast<uint32_t>(expected[i] + 0.0f))
                        << "edge " << edge.length() << ", " << count << " keys, round " << round << ", entry " << i;
            }
}

TEST_P(FloatySpreadingTest, SpreadingFrameAfterFrameGivesTheKeysOfThePlainSteps)
{
    // The player circling among 200 objects on a 640 by 480 container: every frame's keys are new, except
    // for a frame that repeats the one before it, and each frame's groups differ from the last frame's.
    const FloatyEdge edge{0, 0, 640, 480, 480};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> angle(0, 6.2831853f);
    std::vector<std::pair<float, float>> objects;
    for (int i = 0; i < 200; ++i)
    {
        const float a = angle(random);
        objects.emplace_back(std::trunc(320 + 5000 * std::cos(a)), std::trunc(240 - 5000 * std::sin(a)));
    }
    for (const int frame : {0, 1, 2, 2, 3, 40, 41})
    {
        const float fromX = std::trunc(320 + 40 * std::cos(static_cast<float>(frame) * 0.05f));
        const float fromY = std::trunc(240 - 40 * std::sin(static_cast<float>(frame) * 0.05f));
        std::vector<float> keys;
        for (const auto& [x, y] : objects)
            keys.push_back(edge.keyToward(fromX, fromY, x, y));
        std::vector<float> expected = keys;
        SpreadPlainly(expected, edge.length(), 50);
        qvgui::SpreadFloatyKeys(keys, edge.length(), 50);
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(keys[i] + 0.0f), std::bit_cast<uint32_t>(expected[i] + 0.0f))
                << "frame " << frame << ", entry " << i;
    }
}

irr::core::position2di Project(float x, float y)
{
    // The player's ship at the origin sits in the middle of a 1050 by 650 screen.
    return {525 + static_cast<int32_t>(x), 325 - static_cast<int32_t>(y)};
}

class FloatyContainerTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    FloatyContainerTest()
    {
        InstallGameStatusServices();
        qvgui::InstallFloatyHooks();
        qvgui::SetFloatyProjection(&Project);
        PublishConfig(&config);
        auto* player = new Spaceship();
        player->SetId(500);
        player->m_ownerId = 3;
        addSob(player);
        SetPlayerShipId(500);
        ForgetPlayerShip();
        base = new SpaceBase();
        base->SetId(11);
        base->m_ownerId = 3;
        addSob(base);
        container = new qvgui::QVGUIContainer(&environment(), nullptr, irr::core::recti(0, 0, 1050, 650));
        qvgui::SetFloatyContainerForTests(container);
    }
    ~FloatyContainerTest() override
    {
        qvgui::removeAllFloaties();
        qvgui::SetFloatyContainerForTests(nullptr);
        container->drop();
        environment().clear();
        qvgui::SetFloatyProjection(nullptr);
        PublishConfig(nullptr);
        ClearAllSobs();
        SetPlayerShipId(0);
    }

    Config config;
    SpaceBase* base;
    qvgui::QVGUIContainer* container;
};

TEST_F(FloatyContainerTest, SettingsDecideWhoKeepsAFloaty)
{
    qvgui::updateFloaty(base, qvgui::EFT_NONE);
    ASSERT_EQ(qvgui::Floaties().count(11), 1u);
    EXPECT_EQ(qvgui::Floaties().at(11)->getFloatyType(), qvgui::EFT_AI_BASE);
    EXPECT_STREQ(qvgui::Floaties().at(11)->getTypeName(), "floatie");
    // Targeting a base that has a floaty keeps its kind.
    qvgui::updateFloaty(base, qvgui::EFT_TARGET);
    EXPECT_EQ(qvgui::Floaties().at(11)->getFloatyType(), qvgui::EFT_AI_BASE);

    // The AI-base setting switched off takes it away; on, it stays.
    qvgui::shouldShowFloaty(base);
    EXPECT_EQ(qvgui::Floaties().count(11), 1u);
    config.SetShowFloaties(false, 1);
    qvgui::shouldShowFloaty(base);
    EXPECT_EQ(qvgui::Floaties().count(11), 0u);
    EXPECT_EQ(container->getChildren().size(), 0u);

    // A ship of no kind gets one only as the target.
    auto* ship = new Spaceship();
    ship->SetId(12);
    addSob(ship);
    qvgui::updateFloaty(ship, qvgui::EFT_NONE);
    EXPECT_EQ(qvgui::Floaties().count(12), 0u);
    GetSobServices().updateFloaty(*ship, true);
    ASSERT_EQ(qvgui::Floaties().count(12), 1u);
    EXPECT_EQ(qvgui::Floaties().at(12)->getFloatyType(), qvgui::EFT_TARGET);

    // Leaving space takes the entry with it; without a container no entry is made.
    GetSobServices().objectLeaves(*ship);
    EXPECT_EQ(qvgui::Floaties().count(12), 0u);
    qvgui::SetFloatyContainerForTests(nullptr);
    qvgui::updateFloaty(ship, qvgui::EFT_TARGET);
    EXPECT_TRUE(qvgui::Floaties().empty());
}

TEST_F(FloatyContainerTest, LayoutShowsOffScreenObjectsOnTheEdge)
{
    auto* far = new SpaceBase();
    far->SetId(13);
    far->m_ownerId = 3;
    far->m_x = -2000; // far to the left, level with the player
    addSob(far);
    base->m_x = 100; // on screen
    qvgui::updateFloaty(base, qvgui::EFT_NONE);
    qvgui::updateFloaty(far, qvgui::EFT_NONE);
    qvgui::layoutFloaties();
    qvgui::QVGUIFloaty* onScreen = qvgui::Floaties().at(11);
    qvgui::QVGUIFloaty* offScreen = qvgui::Floaties().at(13);
    EXPECT_FALSE(onScreen->isVisible());
    ASSERT_TRUE(offScreen->isVisible());
    // Left side, level with the ship: key V - b = 300, placed at once on the left edge.
    EXPECT_FLOAT_EQ(offScreen->edgeKey(), 300);
    // The position counts y upward from the screen's bottom.
    const auto screenHeight = static_cast<float>(environment().getVideoDriver()->getScreenSize().Height);
    EXPECT_EQ(offScreen->position(), irr::core::vector2df(25, screenHeight - 325));
    EXPECT_EQ(offScreen->getBounds(), irr::core::recti(0, 300, 50, 350));
    // The picture interval counts the floaties visible as a frame begins.
    EXPECT_FLOAT_EQ(qvgui::FloatyPictureInterval(), 0.0f);
    qvgui::layoutFloaties();
    EXPECT_GT(qvgui::FloatyPictureInterval(), 0.0f);

    // A galaxy change takes every floaty away.
    qvgui::removeAllFloaties();
    EXPECT_TRUE(qvgui::Floaties().empty());
    EXPECT_EQ(container->getChildren().size(), 0u);
}

TEST_F(FloatyContainerTest, WithoutAPlayerShipTheCallWaitsOnceOnTheQueue)
{
    GenericTaskManager pool(0);
    ScopedActiveTaskManager active(pool);
    SetPlayerShipId(0);
    ForgetPlayerShip();
    // Asked every frame while there is no ship: one call waits.
    for (int frame = 0; frame < 3; ++frame)
        qvgui::updateFloaty(base, qvgui::EFT_NONE);
    EXPECT_TRUE(qvgui::Floaties().empty());
    // The ship came: the waiting call makes the floaty, and no other call was waiting to make it again.
    SetPlayerShipId(500);
    ForgetPlayerShip();
    pool.RunMainThreadTasks(1);
    EXPECT_EQ(qvgui::Floaties().count(11), 1u);
    qvgui::removeFloaty(11);
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(qvgui::Floaties().count(11), 0u);
}

TEST(FloatyDetailTest, PictureIntervalFollowsTheGraphicsLevelAndTheCount)
{
    EXPECT_FLOAT_EQ(qvgui::FloatyPictureIntervalFor({0, 0}, 1), 0.2f * 0.6f);
    EXPECT_FLOAT_EQ(qvgui::FloatyPictureIntervalFor({3, 1}, 4), 1.0f * 0.15f * 4);
    EXPECT_FLOAT_EQ(qvgui::FloatyPictureIntervalFor({2, 0}, 0), 0);
}

} // namespace
