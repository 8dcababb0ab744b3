/*
 * Tests how handlers are found by name and class, and how an event is broadcast while the set of
 * handlers changes. Find goes through the process-wide manager set by SetLogicManager, whereas the
 * broadcast test works directly on a local one.
 */
#include "services/logic_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Writes its name and the event number to a log shared by reference, so the log must outlive the
// handler.
class Recording : public ILogicHandler
{
public:
    Recording(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnLogicEvent(int32_t event) override { log_.push_back(name_ + std::to_string(event)); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class Other : public ILogicHandler
{
};
} // namespace

TEST(LogicManager, FindAnswersOnlyARegisteredHandlerOfTheAskedClass)
{
    // Needs the process-wide manager to be unset, which is why the test clears it again at its
    // end.
    EXPECT_EQ(LogicManager::Find<Other>("Other"), nullptr) << "no logic manager";
    LogicManager logic;
    LogicManager::SetLogicManager(&logic);
    Other other;
    logic.RegisterHandler("Other", &other);
    EXPECT_EQ(LogicManager::Find<Other>("Other"), &other);
    // The name is registered, but its handler is of another class, so the answer is null and not a
    // wrongly cast pointer.
    EXPECT_EQ(LogicManager::Find<LogicManager>("Other"), nullptr);
    EXPECT_EQ(LogicManager::Find<Other>("Missing"), nullptr);
    logic.UnregisterHandler("Other", &other);
    EXPECT_EQ(logic.GetHandler("Other"), nullptr);
    LogicManager::SetLogicManager(nullptr);
}

TEST(LogicManager, BroadcastSkipsAManagerRemovedOnTheWay)
{
    std::vector<std::string> log;
    LogicManager logic;
    // Held by a unique_ptr so that the remover can destroy it in the middle of the broadcast.
    auto second = std::make_unique<Recording>(log, "b");
    class Remover : public ILogicHandler
    {
    public:
        Remover(LogicManager& logic, std::unique_ptr<Recording>& victim) : logic_(logic), victim_(victim) {}
        void OnLogicEvent(int32_t) override
        {
            // Unregistering comes first because it needs the pointer, which reset clears.
            logic_.UnregisterHandler("b", victim_.get());
            victim_.reset();
        }

    private:
        LogicManager& logic_;
        std::unique_ptr<Recording>& victim_;
    } remover(logic, second);
    Recording third(log, "c");
    logic.RegisterHandler("a", &remover);
    logic.RegisterHandler("b", second.get());
    logic.RegisterHandler("c", &third);
    logic.BroadcastEvent(3);
    EXPECT_EQ(log, std::vector<std::string>{"c3"});
}
