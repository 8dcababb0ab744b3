// The station doctor's neural replacement window: the doctor's story, the price (growing with the level),
// the operation explained, and a last question before the server is asked to reset the player's skills,
// only when the player can pay. Every activation of the tab starts the offer over.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <cstdint>

class CharacterHost;

class NeuralReplacementManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "NeuralReplacementManager";
    static constexpr int64_t kPriceCap = 500'000'000;

    static const qvgui::WindowDeclaration& Window();

    NeuralReplacementManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~NeuralReplacementManager() override;
    NeuralReplacementManager(const NeuralReplacementManager&) = delete;
    NeuralReplacementManager& operator=(const NeuralReplacementManager&) = delete;

    // The price for a player of that level.
    static int64_t Price(double level);

    // Named slots.
    void OnSetActive();
    void OnUntrain(const irr::core::stringw& resetType);

    // 0 story shown, 1 operation explained, 2 done.
    int32_t Step() const { return step_; }

private:
    CharacterHost& host_;
    qvgui::WindowKit kit_;
    int32_t step_ = 0;
};
