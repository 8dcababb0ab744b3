// The ship windows as the client builds them from the dialog list, each driven by its real manager: against
// their stored pictures.
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "core/process_values.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "logic/ship/ship_window_host.h"
#include "logic/ship/suicide_manager.h"
#include "logic/ship/tweak_manager.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

class ShownDialogs final : public ShipWindowHost
{
public:
    std::optional<bool> DialogVisible(const char*) override { return true; }
};

constexpr irr::u32 kWidth = 800;
constexpr irr::u32 kHeight = 560;

// The picture window with the client's skin, the string table and the dialog list, every start-up dialog
// hidden.
class ShipWindowsPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device, nullptr);
        gui = std::make_unique<PictureGui>(device);
        UseClientSkin(*gui, device);
        qvgui::loadStatusIconTable(*gui->environment);
        strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        dialogs = std::make_unique<qvgui::QVGUIFactory>(*gui->environment, "UI/XML/root.xml");
        dialogs->setStringTableSource([this] { return strings; });
    }
    void TearDown() override
    {
        GameClock = 0;
        dialogs.reset();
        gui.reset();
        if (strings != nullptr)
            strings->drop();
        if (device != nullptr)
            ClosePictureWindow(device);
    }

    qvgui::BindingRegistry& Registry() { return gui->environment->getBindingRegistry(); }
    // Loads the dialog list (after the managers, as the client does) and opens one dialog at a point.
    irr::gui::IGUIElement* Open(const wchar_t* dialog, const char* name, irr::core::position2di at)
    {
        if (!dialogs->loadRoot())
            return nullptr;
        irr::gui::IGUIElement* root = gui->environment->getRootGUIElement();
        for (irr::u32 i = 0; i < root->getChildren().size(); ++i)
            root->getChildren()[i]->setVisible(false);
        dialogs->CreateGuiDialog(dialog);
        irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(name);
        if (window == nullptr)
            return nullptr;
        window->setVisible(true);
        window->setRelativePosition(at);
        return window;
    }
    void Expect(const char* reference)
    {
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        gui->draw(driver, kWidth, kHeight);
        ExpectMatchesReference(driver, gui->draw(driver, kWidth, kHeight), reference);
    }

    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<PictureGui> gui;
    qvgui::StringTable* strings = nullptr;
    std::unique_ptr<qvgui::QVGUIFactory> dialogs;
};

TEST_F(ShipWindowsPicture, TheSelfDestructConfirmationWithTheWordTyped)
{
    SuicideManager manager(Registry());
    irr::gui::IGUIElement* window = Open(L"suicideDialog", "suicideDialog", {20, 20});
    ASSERT_NE(window, nullptr);
    // What the player typed.
    const auto& children = window->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (std::string(children[i]->getTypeName()) == "customEditBox")
            children[i]->setText(L"Yes");
    Expect("ship_self_destruct");
}

TEST_F(ShipWindowsPicture, TheActiveTweaksCountingDown)
{
    ShownDialogs host;
    TweakManager manager(Registry(), host);
    ASSERT_NE(Open(L"activeTweaksDialog", "activeTweaksDialog", {20, 20}), nullptr);
    GameClock = 50'000;
    auto buff = [](float value, uint8_t percent, int64_t expiry) {
        managers::BuffEntry entry;
        entry.value = value;
        entry.flag = percent;
        entry.expiry = expiry;
        return entry;
    };
    manager.SetTweaks({{0, buff(250, 0, -1)},
                       {4, buff(0.15f, 1, 95'300)},
                       {2, buff(0.05f, 0, 62'000)},
                       {8, buff(-0.2f, 1, 3'650'000)},
                       {14, buff(-300, 0, 56'000)},
                       {28, buff(0.5f, 1, -1)}});
    manager.TweakManagerNewFrame();
    Expect("ship_active_tweaks");
}

} // namespace
