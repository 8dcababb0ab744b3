/*
 * Checks how signals, slot connectors and slot holders find each other by name in the registry. If
 * an end of a binding is missing or the connector refuses, the binding may wait; a later
 * registration of a signal or holder tries it again, while registering a connector does not.
 * Waiting bindings stay listed after they are made, so a rebuilt end is linked anew. The tests
 * emit signals and count what a Manager receives, since a true answer can also mean that the
 * binding only waits.
 */
#include "gui/toolkit/binding_registry.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <irrString.h>

#include <fstream>
#include <string>
#include <vector>

using namespace qvgui;

namespace
{

using TextSignal = sigslot::signal1<const irr::core::stringw&>;

struct Manager : SlotHolder
{
    void OnText(const irr::core::stringw& text) { texts.push_back(text.c_str()); }
    void OnPing() { ++pings; }
    std::vector<std::wstring> texts;
    int pings = 0;
};

// Has no slots of its own: a holder of the wrong class for connectors made for Manager.
struct OtherHolder : SlotHolder
{
};

// The registry is given the addresses of these connectors, so they live at namespace scope and
// outlast each test's registry. A connector is built from the member function alone; signal and
// holder come with each connect.
MemberConnector<Manager, const irr::core::stringw&> OnTextC(&Manager::OnText);
MemberConnector<Manager> OnPingC(&Manager::OnPing);

class Registry : public ::testing::Test
{
protected:
    Registry()
    {
        registry.AddSlot("OnText", &OnTextC);
        registry.AddSlot("OnPing", &OnPingC);
    }
    BindingRegistry registry;
    Manager manager;
    TextSignal text;
    sigslot::signal0 ping;
};

TEST_F(Registry, BindingWaitsForEitherEndInEitherOrder)
{
    for (bool holderFirst : {true, false})
    {
        BindingRegistry r;
        r.AddSlot("OnText", &OnTextC);
        Manager m;
        TextSignal s;
        EXPECT_TRUE(r.ConnectByName({"Owner", "changed"}, {"Manager", "OnText"}, true));
        if (holderFirst)
        {
            EXPECT_TRUE(r.AddHolder("Manager", &m));
            EXPECT_TRUE(r.AddSignal({"Owner", "changed"}, &s));
        }
        else
        {
            EXPECT_TRUE(r.AddSignal({"Owner", "changed"}, &s));
            EXPECT_TRUE(r.AddHolder("Manager", &m));
        }
        // One emission gives one text: the first of the two registrations found an end missing,
        // the second made the link.
        s.emit(L"hello");
        EXPECT_EQ(m.texts, std::vector<std::wstring>{L"hello"}) << holderFirst;
    }
}

TEST_F(Registry, ConnectorsRefuseOtherSignalTypesAndHolderClasses)
{
    sigslot::signal1<irr::core::stringw> byValue; // compatible argument, other type
    OtherHolder other;
    // The signal's type must match exactly: a signal1 of stringw is refused although its argument
    // would convert to the const reference.
    EXPECT_FALSE(OnTextC.connect(&byValue, &manager));
    EXPECT_FALSE(OnTextC.connect(&ping, &manager));
    EXPECT_FALSE(OnTextC.connect(&text, &other));
    EXPECT_TRUE(OnTextC.connect(&text, &manager));
    registry.AddHolder("Manager", &manager);
    EXPECT_FALSE(registry.Connect(&ping, {"Manager", "OnText"}));
    // Connect takes the signal itself and looks up only the slot's side, so the signal needs no
    // registration.
    EXPECT_TRUE(registry.Connect(&ping, {"Manager", "OnPing"}));
    EXPECT_FALSE(registry.Connect(&ping, {"Nobody", "OnPing"}));
    EXPECT_FALSE(registry.ConnectToHolder(&ping, &manager, "NoSuchSlot"));
    EXPECT_TRUE(registry.Pending().empty()); // nothing of these waits
    ping.emit();
    EXPECT_EQ(manager.pings, 1);
}

TEST_F(Registry, RefusedBindingWaitsAndIsRetriedWhenAnEndIsRegisteredAgain)
{
    registry.AddHolder("Manager", &manager);
    registry.AddSignal({"Owner", "ping"}, &ping);
    // Wrong type: kept pending, answered true.
    EXPECT_TRUE(registry.ConnectByName({"Owner", "ping"}, {"Manager", "OnText"}, true));
    EXPECT_EQ(registry.Pending().size(), 1u);
    // Without leave to wait, the refusal is told as false; the entry made by the call before
    // stays.
    EXPECT_FALSE(registry.ConnectByName({"Owner", "ping"}, {"Manager", "OnText"}, false));
    EXPECT_FALSE(registry.ConnectByName({"Owner", "missing"}, {"Manager", "OnPing"}, false));
    EXPECT_EQ(registry.Pending().size(), 1u);
}

TEST_F(Registry, FirstRegistrationWinsAndMakesNoBinding)
{
    Manager second;
    // The binding waits before the names are taken, so the refused second holder and signal would
    // be linked if a refusal still led to a try.
    registry.ConnectByName({"Owner", "ping"}, {"Manager", "OnPing"}, true);
    EXPECT_TRUE(registry.AddHolder("Manager", &manager));
    EXPECT_FALSE(registry.AddHolder("Manager", &second));
    EXPECT_TRUE(registry.AddSignal({"Owner", "ping"}, &ping));
    sigslot::signal0 otherPing;
    EXPECT_FALSE(registry.AddSignal({"Owner", "ping"}, &otherPing));
    EXPECT_EQ(registry.FindSignal({"Owner", "ping"}), &ping);
    EXPECT_EQ(registry.FindSignal({"owner", "ping"}), nullptr);
    EXPECT_FALSE(registry.AddSlot("OnPing", &OnTextC));
    ping.emit();
    otherPing.emit();
    EXPECT_EQ(manager.pings, 1);
    EXPECT_EQ(second.pings, 0);
}

TEST_F(Registry, ReRegisteredHolderGetsPendingBindingsAgainButNotDirectOnes)
{
    registry.AddSignal({"Owner", "ping"}, &ping);
    registry.AddSignal({"Owner", "text"}, &text);
    registry.ConnectByName({"Owner", "ping"}, {"Manager", "OnPing"}, true);
    registry.AddHolder("Manager", &manager);
    EXPECT_TRUE(registry.ConnectByName({"Owner", "text"}, {"Manager", "OnText"}, true)); // made at once
    // Only the ping binding is still listed, as it had to wait for its holder; the text binding
    // was made at once and leaves nothing to repeat.
    registry.RemoveHolder("Manager");

    Manager rebuilt;
    registry.AddHolder("Manager", &rebuilt);
    ping.emit();
    text.emit(L"x");
    EXPECT_EQ(rebuilt.pings, 1);
    EXPECT_TRUE(rebuilt.texts.empty());
}

// The rules of binding by name, one row per situation: which ends exist when the binding is asked for, whether
// it may wait; the answer, whether it waits and whether the emitted signal reaches the holder at once.
TEST(ConnectByName, AnswersWaitsAndConnectsAsTheEndsAllow)
{
    const struct
    {
        const char* name;
        bool signal, holder, connector, rightKind, keepPending;
        bool answer, waits, reached;
    } rows[] = {
        {"all three ends", true, true, true, true, false, true, false, true},
        {"all three ends, may wait", true, true, true, true, true, true, false, true},
        {"no signal", false, true, true, true, false, false, false, false},
        {"no holder", true, false, true, true, false, false, false, false},
        {"no connector", true, true, false, true, false, false, false, false},
        {"refused by the connector", true, true, true, false, false, false, false, false},
        {"no signal, waits", false, true, true, true, true, true, true, false},
        {"no holder, waits", true, false, true, true, true, true, true, false},
        {"no connector, waits", true, true, false, true, true, true, true, false},
        {"refused, waits (answered as made)", true, true, true, false, true, true, true, false},
    };
    for (const auto& row : rows)
    {
        BindingRegistry r;
        Manager m;
        sigslot::signal0 ping;
        // The wrong kind is a connector for a signal with a text, put under the same slot name, so
        // the lookup succeeds and the refusal comes from its type check.
        if (row.connector)
            r.AddSlot("Slot", row.rightKind ? static_cast<IConnectionSignalToSlot*>(&OnPingC) : &OnTextC);
        // The ends are registered before the binding is asked for, so the answer depends on them
        // alone and not on a later retry.
        if (row.signal)
            r.AddSignal({"Owner", "ping"}, &ping);
        if (row.holder)
            r.AddHolder("Manager", &m);
        EXPECT_EQ(r.ConnectByName({"Owner", "ping"}, {"Manager", "Slot"}, row.keepPending), row.answer) << row.name;
        EXPECT_EQ(r.Pending().size(), row.waits ? 1u : 0u) << row.name;
        ping.emit();
        EXPECT_EQ(m.pings, row.reached ? 1 : 0) << row.name;
    }
}

// A waiting binding is made when its missing end registers, and again for every later registration of a new
// signal or holder under its names (a rebuilt dialog); the same binding asked for twice waits once, so one
// emission reaches the holder once.
TEST(ConnectByName, AWaitingBindingIsMadeForEveryNewEndUnderItsNames)
{
    BindingRegistry r;
    r.AddSlot("OnPing", &OnPingC);
    Manager m;
    EXPECT_TRUE(r.ConnectByName({"Owner", "ping"}, {"Manager", "OnPing"}, true));
    EXPECT_TRUE(r.ConnectByName({"Owner", "ping"}, {"Manager", "OnPing"}, true));
    EXPECT_EQ(r.Pending().size(), 1u);
    sigslot::signal0 first;
    r.AddSignal({"Owner", "ping"}, &first);
    r.AddHolder("Manager", &m);
    first.emit();
    EXPECT_EQ(m.pings, 1);
    // A taken name refuses a new signal, so the old one is removed first.
    r.RemoveSignal({"Owner", "ping"});
    sigslot::signal0 second;
    r.AddSignal({"Owner", "ping"}, &second);
    second.emit();
    EXPECT_EQ(m.pings, 2);
    EXPECT_EQ(r.Pending().size(), 1u); // kept after being made
}

TEST_F(Registry, IdenticalPendingBindingsAreKeptOnce)
{
    for (int i = 0; i < 3; ++i)
        registry.ConnectByName({"Owner", "ping"}, {"Manager", "OnPing"}, true);
    EXPECT_EQ(registry.Pending().size(), 1u);
    registry.AddSignal({"Owner", "ping"}, &ping);
    registry.AddHolder("Manager", &manager);
    ping.emit();
    EXPECT_EQ(manager.pings, 1);
}

TEST_F(Registry, ConnectorRegisteredAfterBothEndsLeavesTheBindingUnmade)
{
    BindingRegistry r;
    r.ConnectByName({"Owner", "ping"}, {"Manager", "OnPing"}, true);
    r.AddSignal({"Owner", "ping"}, &ping);
    r.AddHolder("Manager", &manager);
    // Adding a slot does not try waiting bindings; only the holder registered again below brings
    // the link about.
    r.AddSlot("OnPing", &OnPingC);
    ping.emit();
    EXPECT_EQ(manager.pings, 0);
    r.RemoveHolder("Manager");
    r.AddHolder("Manager", &manager);
    ping.emit();
    EXPECT_EQ(manager.pings, 1);
}

TEST_F(Registry, RemovalByOwnerLeavesAnotherOwnersEntry)
{
    Manager second;
    sigslot::signal0 secondPing;
    registry.AddHolder("Name", &manager);
    registry.AddSignal({"Name", "ping"}, &ping);
    // With an owner given, an entry goes only if it holds that very object; manager and ping
    // therefore stay.
    registry.RemoveHolder("Name", &second);
    registry.RemoveSignal({"Name", "ping"}, &secondPing);
    EXPECT_EQ(registry.FindSignal({"Name", "ping"}), &ping);
    EXPECT_TRUE(registry.ConnectToHolder(&ping, &manager, "OnPing"));
    EXPECT_TRUE(registry.Connect(&secondPing, {"Name", "OnPing"}));
    registry.RemoveHolder("Name", &manager);
    EXPECT_FALSE(registry.Connect(&secondPing, {"Name", "OnPing"}));
    // Signals and holders are kept apart: removing the holder Name left the signal under the same
    // owner name. Without an owner argument the entry goes whatever it holds, and the answer is
    // what was removed, or null.
    EXPECT_EQ(registry.RemoveSignal({"Name", "ping"}), &ping);
    EXPECT_EQ(registry.RemoveSignal({"Name", "ping"}), nullptr);
}

TEST_F(Registry, NamedSignalToAHeldHolder)
{
    registry.AddSignal({bound::kGameManager, "new_frame"}, &ping);
    // The holder is passed as an object, so it needs no registered name; the signal and the slot
    // do.
    EXPECT_TRUE(registry.ConnectSignalToNamedSlot({bound::kGameManager, "new_frame"}, &manager, "OnPing"));
    EXPECT_FALSE(registry.ConnectSignalToNamedSlot({bound::kGameManager, "none"}, &manager, "OnPing"));
    ping.emit();
    EXPECT_EQ(manager.pings, 1);
}

TEST_F(Registry, BoundValuesRegisterIntoTheRegistry)
{
    registry.ConnectByName({bound::kGameManager, "xp_bar_text"}, {"Manager", "OnText"}, true);
    registry.AddHolder("Manager", &manager);
    bound::RegisterGameValues(registry);
    bound::XpBarText.emit(L"42");
    EXPECT_EQ(manager.texts, std::vector<std::wstring>{L"42"});
    EXPECT_EQ(registry.FindSignal({bound::kGameManager, "new_frame"}), &bound::NewFrame);
    // The bound signals outlive the test, so the link to its manager is cut before the manager
    // goes.
    manager.disconnect_all();
}

TEST_F(Registry, AdapterEmitsItsFixedArgument)
{
    SignalAdapterVoid1<irr::core::stringw> adapter(L"fixed", {"button", "clicked"});
    registry.AddHolder("Manager", &manager);
    registry.AddSignal(adapter.key, &adapter.signal);
    registry.ConnectByName(adapter.key, {"Manager", "OnText"}, true);
    // Ping carries no argument: it calls fire, which emits the adapter's own signal with the text
    // given at construction, and that is the signal the binding knows.
    ping.connect(&adapter, &SignalAdapterVoid1<irr::core::stringw>::fire);
    ping.emit();
    EXPECT_EQ(manager.texts, std::vector<std::wstring>{L"fixed"});
}

TEST_F(Registry, BindingsFileSkipsIncompleteBindings)
{
    TempFolder folder;
    const std::string path = folder.File("bindings.xml");
    // The first binding has no slotID and the second element is no binding, so one of three
    // remains; skipping them does not make the read fail. signalID is the signal's owner, slotID
    // the holder.
    std::ofstream(path) << "<bindings>"
                           "<binding signal=\"ping\" signalID=\"Owner\" slot=\"OnPing\"/>"
                           "<other signal=\"ping\" signalID=\"Owner\" slot=\"OnPing\" slotID=\"Manager\"/>"
                           "<binding signal=\"text\" signalID=\"Owner\" slot=\"OnText\" slotID=\"Manager\"/>"
                           "</bindings>";
    EXPECT_TRUE(ReadBindingsFile(registry, path));
    ASSERT_EQ(registry.Pending().size(), 1u);
    EXPECT_EQ(registry.Pending()[0], (PendingBinding{"Owner", "text", "Manager", "OnText"}));
    EXPECT_FALSE(ReadBindingsFile(registry, folder.File("missing.xml")));
    std::ofstream(folder.File("broken.xml")) << "<bindings><binding";
    EXPECT_FALSE(ReadBindingsFile(registry, folder.File("broken.xml")));
}

// The macro makes a type with C behind the given name, while the slot is registered as
// ManagerText, without the C.
QVGUI_SLOT_CONNECTOR(ManagerText, Manager, &Manager::OnText, const irr::core::stringw&)
QVGUI_SLOT_CONNECTOR(ManagerPing, Manager, &Manager::OnPing)
constexpr NamedSlot kManagerSlots[] = {slotOf<ManagerTextC>(), slotOf<ManagerPingC>()};

TEST(BindingRegistration, StoresSlotsThenHolderAndRemovesExactlyWhatItStored)
{
    BindingRegistry registry;
    Manager first;
    Manager second;
    TextSignal text;
    sigslot::signal0 ping;
    registry.AddSignal({"Owner", "text"}, &text);
    // The signal is there, so the binding waits for slot and holder. Since a slot starts no retry,
    // the registration must store its slots before its holder; the other order would leave the
    // binding unmade.
    registry.ConnectByName({"Owner", "text"}, {"Holder", "ManagerText"}, true);
    BindingRegistration kept;
    {
        BindingRegistration made(registry, kManagerSlots, "Holder", &first);
        EXPECT_TRUE(made.holderStored());
        // The move takes over the duty to remove: when made ends with the block, the entries stay,
        // and kept gives them back at clear.
        kept = std::move(made);
        // A second owner of the same names stores nothing, so it removes nothing when it goes.
        BindingRegistration late(registry, kManagerSlots, "Holder", &second);
        EXPECT_FALSE(late.holderStored());
    }
    text.emit(L"waited");
    EXPECT_EQ(first.texts, std::vector<std::wstring>{L"waited"});
    EXPECT_TRUE(registry.Connect(&ping, {"Holder", "ManagerPing"}));
    ping.emit();
    EXPECT_EQ(first.pings, 1);

    kept.clear();
    EXPECT_FALSE(registry.HasSlot("ManagerText"));
    EXPECT_FALSE(registry.HasSlot("ManagerPing"));
    EXPECT_FALSE(registry.ConnectToHolder(&ping, &first, "ManagerPing"));
    // The slots are put back so that the refusal below can come only from the missing holder.
    registry.AddSlots(kManagerSlots);
    EXPECT_FALSE(registry.Connect(&ping, {"Holder", "ManagerPing"}));
    EXPECT_TRUE(second.texts.empty());
}

} // namespace
