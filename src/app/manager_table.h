// The process-wide table of managers, numbered by slot. Each slot is empty until its owner fills it and
// again after the owner's shutdown; every accessor answers none for an empty slot or a missing part, so
// callers test the answer and skip their step.
#pragma once

#include <array>
#include <cstdint>

namespace irr
{
class IrrlichtDevice;
namespace video
{
class IVideoDriver;
}
namespace scene
{
class ISceneManager;
class ISceneNode;
} // namespace scene
} // namespace irr

namespace qvgui
{
class BindingRegistry;
class QVGUIEnvironment;
class QVGUIFactory;
class StringTable;
} // namespace qvgui

class IrrlichtManager;

enum ManagerSlot : int32_t
{
    // The shared point-sprite particle nodes of the warp particles, the radiation flower and the ink bomb.
    kWarpParticlesSlot = 10,
    kRadiationFlowerParticlesSlot = 11,
    kInkBombParticlesSlot = 12,
    kStringTableSlot = 14,
    kIrrlichtManagerSlot = 15,
    kDialogFactorySlot = 16,
};

// Main thread only. The table holds no references to its managers: each owner clears its slot before it
// goes away.
class ManagerTable
{
public:
    static constexpr int32_t kFirstParticleSlot = kWarpParticlesSlot;
    static constexpr int32_t kParticleSlotCount = 3;

    IrrlichtManager* GetIrrlichtManager() const { return irrlichtManager_; }
    void SetIrrlichtManager(IrrlichtManager* manager) { irrlichtManager_ = manager; }
    qvgui::QVGUIFactory* GetDialogFactory() const { return dialogFactory_; }
    void SetDialogFactory(qvgui::QVGUIFactory* factory) { dialogFactory_ = factory; }
    qvgui::StringTable* GetStringTable() const { return stringTable_; }
    void SetStringTable(qvgui::StringTable* table) { stringTable_ = table; }
    // Slots 10 to 12 (the point-sprite table's entries, which hold their nodes); none for any other slot.
    irr::scene::ISceneNode* GetParticleNode(int32_t slot) const;
    // False (nothing stored) for a slot outside 10 to 12.
    bool SetParticleNode(int32_t slot, irr::scene::ISceneNode* node);

    // Empties every slot.
    void Clear();

private:
    IrrlichtManager* irrlichtManager_ = nullptr;
    qvgui::QVGUIFactory* dialogFactory_ = nullptr;
    qvgui::StringTable* stringTable_ = nullptr;
};

ManagerTable& GetManagerTable();

// The table's parts and what is reached through them; none when the slot or a step on the way is empty.
IrrlichtManager* GetIrrlichtManager();
irr::IrrlichtDevice* GetIrrlichtDevice();
irr::video::IVideoDriver* GetVideoDriver();
irr::scene::ISceneManager* GetSceneManager();
qvgui::QVGUIEnvironment* GetGUIEnvironment();
// The GUI environment's binding registry; none before the environment exists.
qvgui::BindingRegistry* GetBindingRegistry();
qvgui::QVGUIFactory* GetDialogFactory();
qvgui::StringTable* GetStringTable();
