/*
 * Connects the tutorial to the rest of the client by filling function hooks: the tutorial calls
 * out through its own hooks for pictures, screen positions and sound, while the server messages,
 * the sell message and the options window call in through theirs. InstallTutorialHooks only stores
 * the functions. The pictures are loaded when loadImages is called, and the loader returns without
 * effect unless the GUI environment and the video driver both exist.
 */
#include "app/tutorial_hooks.h"

#include "app/manager_table.h"
#include "game/tutorial/tutorial.h"
#include "gui/toolkit/qvgui_environment.h"
#include "hud/tutorial_widget.h"
#include "logic/options/options_manager.h"
#include "messages/message_hooks.h"
#include "net/client_messages/client_message_hooks.h"
#include "rendering/game_view.h"
#include "sound/sound_controller.h"

#include <IGUISpriteBank.h>
#include <IVideoDriver.h>

namespace
{

// The bot's four moods, then their second looks: the bank's textures 0 to 7.
const char* const kBotPictures[] = {
    "UI/Images/Tutorial/bot0.png",     "UI/Images/Tutorial/bot1.png",     "UI/Images/Tutorial/bot2.png",
    "UI/Images/Tutorial/bot3.png",     "UI/Images/Tutorial/bot0_alt.png", "UI/Images/Tutorial/bot1_alt.png",
    "UI/Images/Tutorial/bot2_alt.png", "UI/Images/Tutorial/bot3_alt.png",
};
// The pointer's boxes are not square powers of two.
const char* const kBoxPictures[] = {
    "UI/Images/Tutorial/box.png",
    "UI/Images/Tutorial/boxuL.png",
    "UI/Images/Tutorial/boxuR.png",
};

// The height of the pointing boxes' tail above their frame.
constexpr irr::s32 kBoxTail = 16;

void LoadTutorialImages()
{
    qvgui::QVGUIEnvironment* environment = GetGUIEnvironment();
    irr::video::IVideoDriver* driver = GetVideoDriver();
    if (environment == nullptr || driver == nullptr)
        return;
    irr::gui::IGUISpriteBank* bank = environment->getSpriteBank("tutorial_icons");
    if (bank == nullptr)
        bank = environment->addEmptySpriteBank("tutorial_icons");
    // A texture's index in the bank comes from the order of the addTexture calls, so reordering
    // kBotPictures would change which look an index shows.
    if (bank != nullptr)
        for (const char* file : kBotPictures)
            if (irr::video::ITexture* texture = driver->getTexture(file))
                bank->addTexture(texture);
    // Without the flag the driver may scale the box pictures to power-of-two sizes. It is a
    // setting of the whole driver, so the old value is kept and put back after the loads, and
    // textures loaded later are treated as before.
    const bool nonPowerOfTwo = driver->getTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2);
    driver->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, true);
    irr::video::ITexture* boxes[std::size(kBoxPictures)] = {};
    for (size_t i = 0; i < std::size(kBoxPictures); ++i)
        boxes[i] = driver->getTexture(kBoxPictures[i]);
    driver->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, nonPowerOfTwo);
    // The HUD's pointing box: the plain box, and the boxes whose tail points up-left and up-right at a spot
    // in the left and the right half of the screen; the bot blinks beside the text.
    if (qvgui::QVGUITutorial* box = qvgui::QVGUITutorial::Registered())
    {
        box->setPlacementMode(1);
        box->setPlacement(qvgui::QVGUITutorial::kDefault, boxes[0], {0, 0});
        box->setPlacement(qvgui::QVGUITutorial::kLeftHalf, boxes[1], {0, kBoxTail});
        box->setPlacement(qvgui::QVGUITutorial::kRightHalf, boxes[2], {0, kBoxTail});
        box->setGuideSprites(bank, 0);
    }
}

// Gives false and leaves both outputs untouched while there is no active camera, so a caller must
// test the result before reading them.
bool ProjectToScreen(float x, float y, float z, int32_t& screenX, int32_t& screenY)
{
    if (GameCamera.activeCamera == nullptr)
        return false;
    const irr::core::position2di point = WorldToScreen({x, y, z});
    screenX = point.X;
    screenY = point.Y;
    return true;
}

} // namespace

void InstallTutorialHooks()
{
    TutorialHooks& hooks = GetTutorialHooks();
    hooks.loadImages = &LoadTutorialImages;
    hooks.worldToScreen = &ProjectToScreen;
    hooks.playSound = [](const std::string& file)
    { PlaySoundFile(kSoundTutorial, nullptr, -1.0f, false, file); };

    ServerMessageHooks& messages = GetServerMessageHooks();
    messages.recordTutorialEvent = &RecordTutorialEvent;
    // FirstAccepted leads to the acceptance answer; any other hint value is taken as a completed
    // mission.
    messages.answerMissionHint = [](MissionTutorialHint hint)
    {
        if (hint == MissionTutorialHint::FirstAccepted)
            AnswerAcceptedMissionHint();
        else
            AnswerCompletedMissionHint();
    };
    GetClientMessageHooks().itemSold = [] { ItemSold = 1; };
    GetOptionsHooks().resetTutorial = &ResetTutorial;
}
