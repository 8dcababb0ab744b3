/*
 * Creates numbered dialog handlers in two stages. The set-up event makes the manager create and
 * register them; each handler then waits for the GUI-created event to build its dialog and connect
 * its text and button. From then on a button press goes straight to its own handler, which emits
 * into its own text signal. The set-up event must therefore come first.
 */
#include "logic/ship/test_manager.h"

#include "core/wide_text_rules.h"

namespace
{

// The one named slot serves the handlers: its connector binds a handler's member.
#define TEST_MANAGER_SLOTS(SLOT) SLOT(MiniButtonPressed, &TestManager::MiniInstanceHandler::MiniButtonPressed)
QVGUI_SLOT_TABLE(kTestSlots, TEST_MANAGER_SLOTS)

constexpr qvgui::WindowDeclaration kTestWindow{TestManager::kName, kTestSlots, {}};

} // namespace

const qvgui::WindowDeclaration& TestManager::Window()
{
    return kTestWindow;
}

TestManager::TestManager(qvgui::BindingRegistry& registry, DialogBuilder build)
    : registry_(registry), build_(std::move(build)), kit_(registry, kTestWindow, this)
{
}

TestManager::~TestManager()
{
    // Each handler withdraws its own signal, holder and registration as it dies, before the
    // manager gives up its own registration.
    handlers_.clear();
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void TestManager::OnLogicEvent(int32_t event)
{
    // A repeated set-up event finds the list filled and does nothing.
    if (event != kLogicEventSetUp || !handlers_.empty())
        return;
    LogicManager* logic = LogicManager::GetLogicManager();
    for (int32_t instance = 1; instance <= kInstances; ++instance)
    {
        // The registration below keeps a raw pointer; holding handlers by unique_ptr keeps their
        // addresses fixed while the vector grows.
        handlers_.push_back(std::make_unique<MiniInstanceHandler>(registry_, instance, build_));
        if (logic != nullptr)
            logic->RegisterHandler(handlers_.back()->Name(), handlers_.back().get());
    }
}

TestManager::MiniInstanceHandler::MiniInstanceHandler(qvgui::BindingRegistry& registry, int32_t instance,
                                                      DialogBuilder build)
    : registry_(registry), instance_(instance), name_("MiniInstanceHandler" + std::to_string(instance)),
      build_(std::move(build))
{
    registry.AddHolder(name_, this);
    registry.AddSignal({name_, "dialogText"}, &text_);
}

TestManager::MiniInstanceHandler::~MiniInstanceHandler()
{
    registry_.RemoveSignal({name_, "dialogText"}, &text_);
    registry_.RemoveHolder(name_, this);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(name_, this);
}

void TestManager::MiniInstanceHandler::OnLogicEvent(int32_t event)
{
    // An empty build_ is tested first because calling an empty std::function throws. Instance 2
    // asks for "instanceTestDialog|2"; if the build fails, nothing is connected.
    if (event != kLogicEventGuiCreated || !build_ ||
        !build_(WidenBytes(std::string(kDialog) + "|" + std::to_string(instance_))))
        return;
    const std::string number = std::to_string(instance_);
    registry_.Connect(&text_, {"instanceTestText" + number, "setText"});
    registry_.ConnectSignalToNamedSlot({"instanceTestButton" + number, "button_clicked"}, this, "MiniButtonPressed");
}

void TestManager::MiniInstanceHandler::MiniButtonPressed()
{
    text_.emit(WidenBytes("Button was pressed in instance dialog " + name_).c_str());
}
