// The tutorial in the client's set-up: the bot's pictures in their sprite bank, the pointer's boxes among the
// driver's textures, every event made, and the counts of the player's tutorial file.
#include "app/client_start_up_fixture.h"

#include "app/manager_table.h"
#include "app/set_up_game.h"
#include "game/tutorial/tutorial.h"
#include "game/tutorial/tutorial_events.h"
#include "gui/toolkit/qvgui_environment.h"
#include "services/client_folders.h"

#include <IGUISpriteBank.h>
#include <IVideoDriver.h>

#include <fstream>

TEST_F(ClientStartUp, TheSetUpMakesTheTutorialWithItsPicturesAndThePlayersCounts)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    std::ofstream(ConfigFolder() + "tutorial.xml")
        << "<?xml version=\"1.0\"?>\n<events><event name=\"HINTnewWelcome\" instances=\"1\"/>"
           "<event name=\"target\" instances=\"many\"/></events>\n";
    ThrustUsed = FireUsed = 1;
    const bool nonPowerOfTwo = GetVideoDriver()->getTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2);
    ASSERT_EQ(SetUpGame(), "");

    irr::gui::IGUISpriteBank* bank = GetGUIEnvironment()->getSpriteBank("tutorial_icons");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getTextureCount(), 8u);
    irr::video::IVideoDriver* driver = GetVideoDriver();
    // Already loaded: asking again adds no texture.
    const irr::u32 textures = driver->getTextureCount();
    for (const char* box :
         {"UI/Images/Tutorial/box.png", "UI/Images/Tutorial/boxuL.png", "UI/Images/Tutorial/boxuR.png"})
        EXPECT_NE(driver->getTexture(box), nullptr) << box;
    EXPECT_EQ(driver->getTextureCount(), textures);
    EXPECT_EQ(driver->getTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2), nonPowerOfTwo)
        << "the flag for sides that are not powers of two is put back";

    EXPECT_EQ(TutorialEvents.size(), 75u);
    EXPECT_EQ(FindTutorialEvent("HINTnewWelcome")->m_count, 1);
    EXPECT_EQ(FindTutorialEvent("target")->m_count, 0) << "not a number";
    EXPECT_EQ(ThrustUsed + FireUsed, 0);
    ClearTutorialForTests();
}
