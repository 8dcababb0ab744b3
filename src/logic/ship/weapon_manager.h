// The weapon tab: the player ship's equipped weapons with their icons, the selected weapon, the safety lock
// and the recharge bar. It follows the ship every frame, emitting the list only when it changed, and tells
// the server of each new selection and each safety toggle.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the tab reads of the player's ship and reaches of the sound and the 3D texts; tests put doubles here.
class WeaponHost
{
public:
    struct Weapon
    {
        int32_t itemId = 0;
        std::string name;
        std::string displayName;
        // The small item icon's sprite.
        int32_t icon = -1;

        bool operator==(const Weapon&) const = default;
    };
    // The weapon that needs longest to be ready: its charge ratio (-1 for a negative requirement) and the
    // time until it is ready.
    struct Charge
    {
        double ratio = 1;
        uint32_t remainingMs = 0;
    };

    virtual ~WeaponHost() = default;
    virtual std::optional<int32_t> PlayerShipId() = 0;
    // The ship's equipped weapons with a quantity, in the order of its item list, read into weapons (what
    // it held before is overwritten, its strings' room reused); whether they differ from what it held.
    virtual bool EquippedWeapons(std::vector<Weapon>& weapons) = 0;
    virtual std::optional<Charge> SlowestWeapon() = 0;
    // The floating "Safety lock ..." text over the player's ship or docked base.
    virtual void ShowSafetyText(bool engaged) = 0;
    virtual void PlayEffectSound(const char* file) = 0;
};

class Itemcontainer;

// The equipped weapons of an item list, as WeaponHost::EquippedWeapons reads them.
bool ReadEquippedWeapons(const Itemcontainer& items, std::vector<WeaponHost::Weapon>& weapons);

class WeaponManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "WeaponManager";

    static const qvgui::WindowDeclaration& Window();

    WeaponManager(qvgui::BindingRegistry& registry, WeaponHost& host);
    ~WeaponManager() override;
    WeaponManager(const WeaponManager&) = delete;
    WeaponManager& operator=(const WeaponManager&) = delete;

    // The key actions changed the selected weapon.
    void SelectedWeaponChanged();
    // The game status's reset: the next report makes no sound and the lists empty.
    void Reset();
    int32_t SelectedIndex() const { return selectedIndex_; }

    // Named slots.
    void UpdateWeaponTable();
    void WeaponManagerWeaponListSelectedIndex(const irr::core::stringw& index);
    void WeaponManagerSafetyLockClicked();
    void WeaponBoxRevealed();
    void WeaponManagerNewFrame();

private:
    void FindSelectedWeapon();
    void UpdateRecoilProgress();
    void SendWeaponSelect();
    void EmitSelection();

    WeaponHost& host_;
    qvgui::WindowKit kit_;
    int32_t lastSentWeapon_ = -1;
    // The weapons the last texts were built from, and those of the current frame (kept for their room).
    std::vector<WeaponHost::Weapon> lastWeapons_;
    std::wstring lastTexts_;
    std::wstring lastIcons_;
    int32_t selectedIndex_ = -1;
    std::wstring selectedText_;
    // The recharge bar's texts are written here, frame after frame.
    irr::core::stringw recoilText_;
    // The recharge bar's values, emitted every frame: found once in the kit, which keeps them while it lives.
    bound::TextValue* recoilTextValue_;
    bound::TextValue* recoilRatioValue_;
    bound::TextValue* recoilColourValue_;
};
