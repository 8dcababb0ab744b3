// The camera and dialog keys of the game view.
#include "rendering/game_view.h"

#include "gui/toolkit/qvgui_factory.h"
#include "services/game_state.h"

#include <IGUIElement.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace
{

// The galaxy-map widget inside the map dialog: its element with id 1, searched in depth.
constexpr irr::s32 kGalaxyMapElementId = 1;

// One row of the key table: pressing one of the listed commands is enough to toggle the named
// dialog, so a main key and its _ALT key share a row.
struct DialogKey
{
    std::initializer_list<std::string_view> commands;
    const char* dialog;
};

const DialogKey kDialogKeys[] = {
    {{"mOPTIONS", "mOPTIONS_ALT"}, "optionsDialog"},
    {{"mINVENTORY", "mINVENTORY_ALT"}, "shipInventoryDialog"},
    {{"mRADAR"}, "radarDialog"},
    {{"mSHIPINFO"}, "shipInfoDialog"},
    {{"mCHARACTER"}, "characterDialog"},
    {{"mCONTACTS"}, "contactsDialog"},
    {{"mTWEAK_UI"}, "activeTweaksDialog"},
};

// Answers whether at least one of the named commands is set this frame. It keeps only a reference
// to the flags, so it must not outlive the array it was built from.
class Commands
{
public:
    explicit Commands(const KeyCommands& commands) : commands_(commands) {}
    bool operator()(std::initializer_list<std::string_view> names) const
    {
        const auto all = input::CommandNames();
        return std::any_of(names.begin(), names.end(),
                           [&](std::string_view name)
                           {
                               // The flags carry no names: a name found at position 5 of
                               // CommandNames() reads commands_[5], so both must keep the same
                               // order. An unknown name counts as not pressed, which means a
                               // misspelt table entry does nothing and raises no error.
                               const auto found = std::find(all.begin(), all.end(), name);
                               return found != all.end() &&
                                      commands_[static_cast<size_t>(found - all.begin())];
                           });
    }

private:
    const KeyCommands& commands_;
};

GalaxyMapKeys* GalaxyMapIn(irr::gui::IGUIElement* dialog)
{
    // Null both when no element has the id and when the one found does not implement
    // GalaxyMapKeys; callers test for it. The dialog itself must not be null.
    return dynamic_cast<GalaxyMapKeys*>(dialog->getElementFromId(kGalaxyMapElementId, true));
}

// A dialog is toggled in the game; outside it, it can only be hidden. True when it was toggled.
bool ToggleDialog(qvgui::QVGUIFactory* factory, const char* name, bool inGame)
{
    irr::gui::IGUIElement* dialog = factory != nullptr ? factory->findDialog(name) : nullptr;
    if (dialog == nullptr || !(inGame || dialog->isVisible()))
        return false;
    dialog->setVisible(!dialog->isVisible());
    return true;
}

} // namespace

void ToggleDialogByKey(const KeyCommands& keyCommands)
{
    const Commands pressed(keyCommands);
    if (pressed({"mZOOMIN", "mZOOMIN_ALT"}))
        ZoomCameraIn();
    if (pressed({"mZOOMOUT", "mZOOMOUT_ALT"}))
        ZoomCameraOut();
    if (pressed({"mCAMERATILTFORWARD"}))
        TiltCameraForward();
    if (pressed({"mCAMERATILTBACK"}))
        TiltCameraBack();

    const bool inGame = GameState == kGameStateInGame && LoginState.load() == kLoginStateInGame;
    const GameViewHooks& hooks = GetGameViewHooks();
    qvgui::QVGUIFactory* factory = hooks.dialogFactory != nullptr ? hooks.dialogFactory() : nullptr;
    for (const DialogKey& key : kDialogKeys)
        if (pressed(key.commands))
            ToggleDialog(factory, key.dialog, inGame);

    // A true result proves that the factory and the dialog exist, hence no further check before
    // findDialog. The refresh runs after hiding as well as after showing.
    if (pressed({"mGALAXYMAP"}) && ToggleDialog(factory, "galaxyMapDialog", inGame))
        if (GalaxyMapKeys* map = GalaxyMapIn(factory->findDialog("galaxyMapDialog")))
            map->ApplyPendingRefresh();

    // Unlike the toggles above, this key never hides the dialog: it shows it, then switches the
    // map's mode, and leaves it untouched when no map widget is found inside.
    if (pressed({"mFULLSCREENMAP"}) && inGame && factory != nullptr)
        if (irr::gui::IGUIElement* dialog = factory->GetTopLevelElementForGuiDialog("galaxyMapDialog", 1))
            if (GalaxyMapKeys* map = GalaxyMapIn(dialog))
            {
                dialog->setVisible(true);
                map->ToggleFullMapMode();
            }

    if (pressed({"mMISSIONS", "mMISSIONS_ALT"}) && hooks.toggleMissions != nullptr)
        hooks.toggleMissions(inGame);
}
