/*
 * Keeps one process-wide table of borrowed manager pointers and answers lookups through it. The
 * device, driver, scene manager, GUI environment and binding registry are not stored here: the
 * Irrlicht manager is asked for them at each call, so emptying its slot turns those answers to
 * null at once. The particle slots are passed on to the point-sprite table.
 */
#include "app/manager_table.h"

#include "app/irrlicht_manager.h"
#include "effects/point_sprite_node.h"
#include "gui/toolkit/qvgui_environment.h"

ManagerTable& GetManagerTable()
{
    static ManagerTable table;
    return table;
}

// Slots 10 to 12 are the point-sprite table's entries of the same numbers.
irr::scene::ISceneNode* ManagerTable::GetParticleNode(int32_t slot) const
{
    // The zero-based index serves the range test alone: slot 12 gives 2 and passes, slot 13 gives
    // 3 and is refused. The lookup takes the slot number unchanged.
    const int32_t index = slot - kFirstParticleSlot;
    if (index < 0 || index >= kParticleSlotCount)
        return nullptr;
    return effects::GetPointSpriteSceneNode(slot);
}

bool ManagerTable::SetParticleNode(int32_t slot, irr::scene::ISceneNode* node)
{
    const int32_t index = slot - kFirstParticleSlot;
    if (index < 0 || index >= kParticleSlotCount)
        return false;
    return effects::SetPointSpriteNode(slot, node);
}

// Assigning a fresh table nulls the stored pointers and deletes nothing. The particle nodes live
// outside this object, so they need a release of their own.
void ManagerTable::Clear()
{
    *this = ManagerTable();
    effects::ReleasePointSpriteNodes();
}

IrrlichtManager* GetIrrlichtManager()
{
    return GetManagerTable().GetIrrlichtManager();
}

irr::IrrlichtDevice* GetIrrlichtDevice()
{
    IrrlichtManager* manager = GetIrrlichtManager();
    return manager ? manager->GetIrrlichtDevice() : nullptr;
}

irr::video::IVideoDriver* GetVideoDriver()
{
    IrrlichtManager* manager = GetIrrlichtManager();
    return manager ? manager->GetVideoDriver() : nullptr;
}

irr::scene::ISceneManager* GetSceneManager()
{
    IrrlichtManager* manager = GetIrrlichtManager();
    return manager ? manager->GetSceneManager() : nullptr;
}

qvgui::QVGUIEnvironment* GetGUIEnvironment()
{
    IrrlichtManager* manager = GetIrrlichtManager();
    return manager ? manager->GetGUIEnvironment() : nullptr;
}

qvgui::BindingRegistry* GetBindingRegistry()
{
    IrrlichtManager* manager = GetIrrlichtManager();
    return manager ? manager->GetBindingRegistry() : nullptr;
}

qvgui::QVGUIFactory* GetDialogFactory()
{
    return GetManagerTable().GetDialogFactory();
}

qvgui::StringTable* GetStringTable()
{
    return GetManagerTable().GetStringTable();
}
