// The instance test windows' managers: four handlers, each building its own dialog instance and answering
// only its own button.
#include "logic/ship/test_manager.h"

#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TestManager, FourHandlersEachBuildAndAnswerTheirOwnInstance)
{
    LogicManager logic;
    // The active logic manager is global. The previous one is kept and put back at the end, so
    // that later tests do not reach this local object.
    LogicManager* previous = LogicManager::SetLogicManager(&logic);
    {
        qvgui::BindingRegistry registry;
        std::vector<std::wstring> built;
        // Takes the place of the dialog builder: it notes the requested name and reports success.
        TestManager manager(registry, [&built](const std::wstring& dialog) {
            built.push_back(dialog);
            return true;
        });
        logic.RegisterHandler(TestManager::kName, &manager);
        logic.BroadcastEvent(kLogicEventSetUp);
        // Set-up sent a second time must not add another four handlers.
        logic.BroadcastEvent(kLogicEventSetUp);
        ASSERT_EQ(manager.Handlers().size(), 4u);
        for (int32_t n = 1; n <= 4; ++n)
            EXPECT_NE(logic.GetHandler("MiniInstanceHandler" + std::to_string(n)), nullptr);

        logic.BroadcastEvent(kLogicEventGuiCreated);
        // Nothing is built before this event. Each name joins the shared dialog and the handler's
        // number with a bar, in order of number.
        EXPECT_EQ(built, (std::vector<std::wstring>{L"instanceTestDialog|1", L"instanceTestDialog|2",
                                                    L"instanceTestDialog|3", L"instanceTestDialog|4"}));

        std::vector<std::unique_ptr<RecordingHolder>> texts;
        for (int32_t n = 1; n <= 4; ++n)
            texts.push_back(std::make_unique<RecordingHolder>(registry, "MiniInstanceHandler" + std::to_string(n),
                                                              std::vector<std::string>{"dialogText"}));
        // The list counts from 0, so index 2 is MiniInstanceHandler3. The slot has the same name
        // in all four handlers, and just the owner's text may change.
        SlotDriver third(registry, *manager.Handlers()[2]);
        ASSERT_TRUE(third.Fire("MiniButtonPressed"));
        EXPECT_EQ(texts[2]->Last("dialogText"), L"Button was pressed in instance dialog MiniInstanceHandler3");
        for (size_t other : {0u, 1u, 3u})
            EXPECT_TRUE(texts[other]->Log().empty());
    }
    // The manager went out of scope above, and its handlers must leave the logic manager with it.
    EXPECT_EQ(logic.GetHandler("MiniInstanceHandler1"), nullptr);
    LogicManager::SetLogicManager(previous);
}
