// The self-destruct confirmation and the radar's zoom buttons, driven through their named slots.
#include "logic/ship/radar_manager.h"
#include "logic/ship/suicide_manager.h"

#include "net/framing.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

// Counts the self-destruct messages by both type 20 and an empty payload, so a type 20 packet that
// carried data would not count and the expectation would fail.
size_t SuicidesSent(const PacketCapture& capture)
{
    size_t sent = 0;
    for (const std::vector<uint8_t>& packet : capture.Packets())
        if (ReadPacketHeader(packet.data()).type == 20 && ReadPacketHeader(packet.data()).payloadLength == 0)
            ++sent;
    return sent;
}

TEST(SuicideManager, OnlyTheExactWordDestroysTheShipAndEveryConfirmationEmptiesTheBox)
{
    struct Case
    {
        // The texts the box reports, in order. Each one is the whole content at that moment, so
        // typing "Yes" arrives as three texts.
        std::vector<std::wstring> typed;
        size_t sent;
    };
    // The match takes in case, spaces and punctuation. In the last case "Yes" is followed by
    // "Yes!" and "Yes" again and one message goes out, because the last text decides and typing
    // alone sends nothing.
    const Case cases[] = {
        {{L"Y", L"Ye", L"Yes"}, 1},
        {{L"yes"}, 0},
        {{L"Yes."}, 0},
        {{L" Yes"}, 0},
        {{L"YES"}, 0},
        {{}, 0},
        {{L"Yes", L"Yes!", L"Yes"}, 1},
    };
    for (const Case& test : cases)
    {
        qvgui::BindingRegistry registry;
        SuicideManager manager(registry);
        RecordingHolder values(registry, SuicideManager::kName, SuicideManager::Window().ValueNames());
        SlotDriver slots(registry, manager);
        PacketCapture capture;
        for (const std::wstring& text : test.typed)
            ASSERT_TRUE(slots.Text("SuicideComfirmationTextChanged", text));
        ASSERT_TRUE(slots.Fire("ConfirmSuicide"));
        EXPECT_EQ(SuicidesSent(capture), test.sent) << testing::PrintToString(test.typed);
        // Exactly one empty text was written, also after a wrong word or none at all. Typing
        // itself writes nothing back to the box.
        EXPECT_EQ(values.Values("edit_confirmation_text"), std::vector<std::wstring>{L""});
        EXPECT_TRUE(manager.TypedText().empty());
        // A second confirmation at once needs the word typed again.
        ASSERT_TRUE(slots.Fire("ConfirmSuicide"));
        // The capture still holds the first confirmation's packets, so an equal total means the
        // second one added none.
        EXPECT_EQ(SuicidesSent(capture), test.sent);
        EXPECT_TRUE(values.Unbound().empty());
    }
}

TEST(SuicideManager, CancelEmptiesTheTypedWord)
{
    qvgui::BindingRegistry registry;
    SuicideManager manager(registry);
    SlotDriver slots(registry, manager);
    PacketCapture capture;
    ASSERT_TRUE(slots.Text("SuicideComfirmationTextChanged", L"Yes"));
    // The typed word was complete, so without this step the confirmation below would send one
    // message.
    ASSERT_TRUE(slots.Fire("ClearSuicideText"));
    ASSERT_TRUE(slots.Fire("ConfirmSuicide"));
    EXPECT_EQ(SuicidesSent(capture), 0u);
}

TEST(SuicideManager, ItsDestructorLeavesNoHolderBehind)
{
    qvgui::BindingRegistry registry;
    {
        // The inner scope ends the manager while the registry lives on, which lets the registry be
        // asked afterwards.
        SuicideManager manager(registry);
        EXPECT_TRUE(registry.HasHolder(SuicideManager::kName));
    }
    EXPECT_FALSE(registry.HasHolder(SuicideManager::kName));
}

// An empty level plays the part of a radar that is not built yet. Stored values are kept as a
// list, so a repeated or superfluous store shows up too.
class FakeRadarHost final : public RadarHost
{
public:
    std::optional<int32_t> ZoomLevel() override { return level; }
    void SetZoomLevel(int32_t value) override { level = value; }
    void StoreZoomLevel(int32_t value) override { stored.push_back(value); }

    std::optional<int32_t> level;
    std::vector<int32_t> stored;
};

TEST(RadarManager, ZoomStepsWithinItsLevelsAndStoresEachStep)
{
    struct Case
    {
        int32_t start;
        const char* slot;
        int32_t level;
    };
    // Zooming in lowers the level, zooming out raises it, and the result is held within 0 to 5
    // after the step. From 9 a step in gives 8, held to 5; from -3 a step out gives -2, held to 0.
    const Case cases[] = {
        {2, "radarZoomIn", 1}, {2, "radarZoomOut", 3}, {0, "radarZoomIn", 0},
        {5, "radarZoomOut", 5}, {9, "radarZoomIn", 5}, {-3, "radarZoomOut", 0},
    };
    for (const Case& test : cases)
    {
        qvgui::BindingRegistry registry;
        FakeRadarHost host;
        host.level = test.start;
        RadarManager manager(registry, host);
        SlotDriver slots(registry, manager);
        ASSERT_TRUE(slots.Fire(test.slot));
        EXPECT_EQ(host.level, test.level) << test.start << " " << test.slot;
        // One store per click, even at an end of the range where the level stays as it was:
        // zooming in at 0 stores 0.
        EXPECT_EQ(host.stored, std::vector<int32_t>{test.level});
    }
}

TEST(RadarManager, WithoutABuiltRadarNothingIsStored)
{
    qvgui::BindingRegistry registry;
    FakeRadarHost host;
    RadarManager manager(registry, host);
    SlotDriver slots(registry, manager);
    // The slots still answer without a radar. They must not make up a level, so the host's value
    // stays empty.
    ASSERT_TRUE(slots.Fire("radarZoomIn"));
    ASSERT_TRUE(slots.Fire("radarZoomOut"));
    EXPECT_FALSE(host.level.has_value());
    EXPECT_TRUE(host.stored.empty());
}

} // namespace
