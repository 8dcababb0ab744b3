// The picture window of the client's dialogs: its skin, the string table and the dialog list, with a logic
// manager of its own for the managers a test registers. The dialogs are loaded after the managers, as the
// client does, and every start-up dialog is hidden.
#pragma once

#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "services/logic_manager.h"

#include "picture_reference.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>

class DialogsPicture : public ::testing::Test
{
public:
    static constexpr irr::u32 kWidth = 800;
    static constexpr irr::u32 kHeight = 560;

    void SetUp() override
    {
        device = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device, nullptr);
        gui = std::make_unique<PictureGui>(device);
        UseClientSkin(*gui, device);
        strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        dialogs = std::make_unique<qvgui::QVGUIFactory>(*gui->environment, "UI/XML/root.xml");
        dialogs->setStringTableSource([this] { return strings; });
        previousLogic = LogicManager::SetLogicManager(&logic);
    }
    void TearDown() override
    {
        LogicManager::SetLogicManager(previousLogic);
        dialogs.reset();
        gui.reset();
        if (strings != nullptr)
            strings->drop();
        if (device != nullptr)
            ClosePictureWindow(device);
    }

    qvgui::BindingRegistry& Registry() { return gui->environment->getBindingRegistry(); }
    bool Load()
    {
        if (!dialogs->loadRoot())
            return false;
        irr::gui::IGUIElement* root = gui->environment->getRootGUIElement();
        for (irr::u32 i = 0; i < root->getChildren().size(); ++i)
            root->getChildren()[i]->setVisible(false);
        return true;
    }
    // Loads the dialogs and opens one of them at a point; null when it is not built.
    irr::gui::IGUIElement* Open(const wchar_t* dialog, const char* name, irr::core::position2di at)
    {
        if (!Load())
            return nullptr;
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
    LogicManager logic;
    LogicManager* previousLogic = nullptr;
};
