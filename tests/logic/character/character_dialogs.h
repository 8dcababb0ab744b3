// The shipped dialogs of the dialog list built on the null device, for the character windows' managers:
// the host answers them, and the GUI-created event can be sent once the managers exist.
#pragma once

#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit_environment.h"

#include "support/fake_character_host.h"

#include <gtest/gtest.h>

struct CharacterDialogs
{
    CharacterDialogs()
    {
        irr::io::IFileSystem* files = gui.device.device->getFileSystem();
        EXPECT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
        host.dialogs = &dialogs;
        host.gui = gui.environment;
    }
    // Builds the listed dialogs (after the managers, so their bindings are made as they are built).
    bool Load() { return dialogs.loadRoot(); }
    irr::gui::IGUIElement* Dialog(const char* name) { return dialogs.GetTopLevelElementForGuiDialog(name); }
    qvgui::BindingRegistry& Registry() { return gui.environment->getBindingRegistry(); }

    ToolkitEnvironment gui;
    qvgui::QVGUIFactory dialogs{*gui.environment, "UI/XML/root.xml"};
    FakeCharacterHost host;
};
