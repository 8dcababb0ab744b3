// The instance test windows: four numbered copies of one dialog, "instanceTestDialog", each driven by its
// own small handler; a copy's button writes into that copy's text which instance was pressed.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TestManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "TestManager";
    static constexpr const char* kDialog = "instanceTestDialog";
    static constexpr int32_t kInstances = 4;

    // Builds a dialog instance from its "name|instance" text; false without a dialog factory.
    using DialogBuilder = std::function<bool(const std::wstring& dialog)>;

    class MiniInstanceHandler final : public ILogicHandler
    {
    public:
        MiniInstanceHandler(qvgui::BindingRegistry& registry, int32_t instance, DialogBuilder build);
        ~MiniInstanceHandler() override;
        MiniInstanceHandler(const MiniInstanceHandler&) = delete;
        MiniInstanceHandler& operator=(const MiniInstanceHandler&) = delete;

        const std::string& Name() const { return name_; }
        // The GUI exists: builds this instance's dialog and binds its text and button.
        void OnLogicEvent(int32_t event) override;
        // Named slot.
        void MiniButtonPressed();

    private:
        qvgui::BindingRegistry& registry_;
        int32_t instance_;
        std::string name_;
        DialogBuilder build_;
        bound::TextValue text_;
    };

    static const qvgui::WindowDeclaration& Window();

    TestManager(qvgui::BindingRegistry& registry, DialogBuilder build);
    ~TestManager() override;
    TestManager(const TestManager&) = delete;
    TestManager& operator=(const TestManager&) = delete;

    // The game set-up's first event makes the four handlers, once.
    void OnLogicEvent(int32_t event) override;
    const std::vector<std::unique_ptr<MiniInstanceHandler>>& Handlers() const { return handlers_; }

private:
    qvgui::BindingRegistry& registry_;
    DialogBuilder build_;
    qvgui::WindowKit kit_;
    std::vector<std::unique_ptr<MiniInstanceHandler>> handlers_;
};
