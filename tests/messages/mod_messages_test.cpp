// The mod system's messages: type 191 replaces the mod table (only when read whole), type 192 carries a
// roll's choices to whoever listens for them.
#include "messages/mods/mod_messages.h"
#include "model/items/mod_container.h"
#include "net/listener_registry.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kModSystemState = 191;
constexpr uint8_t kRollChoices = 192;

struct Parameter
{
    int8_t type;
    double base;
};

// One mod of the table: id, name, texts, tech range 2..9, kept byte 1, forced upgrade 64, its parameters.
void AppendMod(WireBytes& bytes, int32_t id, const std::string& name,
               const std::vector<Parameter>& parameters)
{
    bytes.I32(id).Str(name).Str("Adds $DAMAGE$").Str("").I16(2).I16(9).U8(1).I64(64);
    bytes.I32(static_cast<int32_t>(parameters.size()));
    for (const Parameter& p : parameters)
        bytes.I8(p.type).F64(p.base).F64(0.5).U8(1).F64(0.25).F64(2.0).U8(0).U8(1);
}

std::vector<uint8_t> ModTable()
{
    WireBytes bytes;
    bytes.I32(3);
    AppendMod(bytes, 4, "Keen", {{0, 1.5}, {2, 0.9}});
    AppendMod(bytes, -8, "Odd", {});
    // The id again: the later record holds.
    AppendMod(bytes, 4, "Sharp", {{0, 1.25}, {0, 1.75}});
    return bytes;
}

// Claims the roll choices and keeps what they held.
struct RollListener : MsgNotifyReq
{
    RollListener() { Register(); }
    bool OnMessage(SCmessage& message, BufIn&) override
    {
        auto* rolls = dynamic_cast<SCMSendModificationRollChoices*>(&message);
        if (rolls == nullptr)
            return false;
        std::string seen = "value " + std::to_string(rolls->value) + " rolls " +
                           std::to_string(rolls->choices.m_totalRollCount);
        for (int32_t i = 0; i < rolls->choices.m_totalRollCount; ++i)
            seen += " " + std::to_string(rolls->choices.choices[i].mods);
        MessageHarness::RecordCall(seen);
        return true;
    }
};

std::vector<uint8_t> Rolls(int32_t value, int32_t count, const std::vector<uint64_t>& masks)
{
    WireBytes bytes;
    bytes.I32(value).I32(count);
    for (uint64_t mask : masks)
        bytes.U64(mask).I64(0);
    return bytes;
}

struct ModTableFixture : testing::Test
{
    ModTableFixture() { ModContainer::Instance().Replace({}); }
    ~ModTableFixture() override { ModContainer::Instance().Replace({}); }
    MessageHarness harness;
};
} // namespace

TEST_F(ModTableFixture, TheTableIsReplacedWholeAndACutOneChangesNothing)
{
    const ModContainer& table = ModContainer::Instance();
    ModRecord old;
    old.name = "Old";
    ModContainer::Instance().Replace({{1, old}});
    harness.Dispatch(kModSystemState, ModTable());
    ASSERT_EQ(table.Mods().size(), 2u);
    const ModRecord* sharp = table.Find(4);
    ASSERT_NE(sharp, nullptr);
    EXPECT_EQ(sharp->name, "Sharp");
    EXPECT_EQ(sharp->minTech, 2);
    EXPECT_EQ(sharp->maxTech, 9);
    EXPECT_EQ(sharp->ModForceUpgrade, 64);
    // A repeated parameter type takes the later entry.
    ASSERT_EQ(sharp->parameters.size(), 1u);
    EXPECT_EQ(sharp->parameters.at(0).base, 1.75);
    EXPECT_TRUE(sharp->parameters.at(0).multiplicative);
    // A negative id on the wire stays negative at 64 bits.
    ASSERT_NE(table.Find(-8), nullptr);
    EXPECT_EQ(table.Find(-8)->name, "Odd");

    EXPECT_EQ(harness.CutsNotRefused(kModSystemState, ModTable()), std::vector<size_t>{});
    EXPECT_EQ(table.Mods().size(), 2u);
    EXPECT_EQ(table.Find(4)->name, "Sharp");

    harness.Dispatch(kModSystemState, WireBytes().I32(0));
    EXPECT_TRUE(table.Mods().empty());
}

TEST_F(ModTableFixture, RollChoicesReachTheirListener)
{
    // Nobody listening: read and dropped.
    {
        LogCapture log;
        harness.Dispatch(kRollChoices, Rolls(1, 1, {0x2}));
        EXPECT_TRUE(log.Errors().empty());
    }
    RollListener listener;
    harness.Dispatch(kRollChoices, Rolls(7, 2, {0x2, 0x5}));
    harness.Dispatch(kRollChoices, Rolls(8, 0, {}));
    EXPECT_EQ(harness.TakeCalls(), (std::vector<std::string>{"value 7 rolls 2 2 5", "value 8 rolls 0"}));

    // A count above three reads three, with the error the record logs.
    LogCapture log;
    harness.Dispatch(kRollChoices, Rolls(9, 5, {0x1, 0x2, 0x4}));
    EXPECT_EQ(harness.TakeCalls(), std::vector<std::string>{"value 9 rolls 3 1 2 4"});
    EXPECT_EQ(log.Containing("m_totalRollCount was invalid: 5").size(), 1u);

    EXPECT_EQ(harness.CutsNotRefused(kRollChoices, Rolls(7, 2, {0x2, 0x5})), std::vector<size_t>{});
    EXPECT_TRUE(harness.Calls().empty());
}
