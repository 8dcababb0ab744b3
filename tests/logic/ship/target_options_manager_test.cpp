// The target options panel's manager: built once, and asking for the target's options only while shown.
#include "logic/ship/target_options_manager.h"

#include "net/framing.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Being built and being shown are separate switches here, because the manager treats a hidden
// panel differently from one that does not exist.
class FakePanel final : public TargetOptionsHost
{
public:
    bool BuildPanel() override
    {
        // Counted before the result is known, so failed attempts count as well.
        ++builds;
        return buildable;
    }
    bool PanelShown() override { return shown; }
    void SetReceived(bool value) override { received.push_back(value); }
    void RebuildButtons() override { ++rebuilds; }
    std::optional<Target> CurrentTarget() override { return target; }

    int builds = 0;
    bool buildable = true;
    bool shown = false;
    std::vector<bool> received;
    int rebuilds = 0;
    std::optional<Target> target;
};

// Picks out the type 36 packets and strips their headers, leaving the payload bytes for
// comparison.
std::vector<std::vector<uint8_t>> Requests(const PacketCapture& capture)
{
    std::vector<std::vector<uint8_t>> requests;
    for (const std::vector<uint8_t>& packet : capture.Packets())
        if (ReadPacketHeader(packet.data()).type == 36)
            requests.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
    return requests;
}

TEST(TargetOptionsManager, AsksOnlyWhileShownAndForAFriendlyTarget)
{
    PacketCapture capture;
    FakePanel panel;
    TargetOptions::TargetOptionsManager manager(panel);
    panel.target = TargetOptionsHost::Target{600, true};

    // No panel yet, then a hidden one: nothing.
    manager.RequestTargetOptions(false);
    ASSERT_TRUE(manager.GetFloatingTargetOptions());
    // The second call finds the panel already there, so the build count below stays at 1.
    ASSERT_TRUE(manager.GetFloatingTargetOptions());
    EXPECT_EQ(panel.builds, 1);
    manager.RequestTargetOptions(false);
    EXPECT_TRUE(Requests(capture).empty());
    EXPECT_EQ(panel.rebuilds, 0);

    panel.shown = true;
    manager.RequestTargetOptions(false);
    // The payload is the target's id as four bytes, lowest first: 600 is 0x0258, hence 58 02 00
    // 00.
    EXPECT_EQ(Requests(capture), (std::vector<std::vector<uint8_t>>{{0x58, 0x02, 0, 0}}));
    // A hostile target, no target, a friendly one of id 0, and a caller that forbids asking.
    panel.target = TargetOptionsHost::Target{601, false};
    manager.RequestTargetOptions(false);
    panel.target.reset();
    manager.RequestTargetOptions(false);
    panel.target = TargetOptionsHost::Target{0, true};
    manager.RequestTargetOptions(false);
    panel.target = TargetOptionsHost::Target{600, true};
    manager.RequestTargetOptions(true);
    EXPECT_EQ(Requests(capture).size(), 1u);
    // One mark per call made while the panel was shown. It is false for the two friendly targets,
    // 600 and id 0, though id 0 sends no request. It is true for the hostile target, for no target
    // and for the call that forbids asking.
    EXPECT_EQ(panel.received, (std::vector<bool>{false, true, true, false, true}));
    // The buttons are rebuilt on all five shown calls, whether or not a request went out.
    EXPECT_EQ(panel.rebuilds, 5);
}

TEST(TargetOptionsManager, APanelThatCannotBeBuiltIsTriedAgain)
{
    FakePanel panel;
    panel.buildable = false;
    TargetOptions::TargetOptionsManager manager(panel);
    // A failed build is not remembered as done, so the next call tries again and the count reaches
    // 2.
    EXPECT_FALSE(manager.GetFloatingTargetOptions());
    panel.buildable = true;
    EXPECT_TRUE(manager.GetFloatingTargetOptions());
    EXPECT_EQ(panel.builds, 2);
    // The panel now exists, but the host does not show it.
    EXPECT_FALSE(manager.FloatingPanelShown());
}

} // namespace
